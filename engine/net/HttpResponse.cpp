#include "engine/net/HttpResponse.h"

namespace engine {

std::string_view HttpErrorName(HttpError error) {
    switch (error) {
        case HttpError::None: return "none";
        case HttpError::InvalidRequest: return "invalid request";
        case HttpError::CouldNotResolve: return "could not resolve host";
        case HttpError::CouldNotConnect: return "could not connect";
        case HttpError::Timeout: return "timed out";
        case HttpError::Tls: return "TLS failure";
        case HttpError::ResponseTooLarge: return "response too large";
        case HttpError::Network: return "network error";
        case HttpError::Cancelled: return "cancelled";
    }
    return "unknown";
}

}  // namespace engine
