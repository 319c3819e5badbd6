// StoreDocument: the saved values as one JSON text, the form the browser build keeps in
// localStorage under the store's key (a single item, so that one setItem commits a frame's
// writes together: a tab closed mid-commit leaves the old text or the new one, never a mix).
//
//   std::string text = StoreDocument::Write(store.values());
//   StoreDocument::Values values;
//   std::string problem;
//   if (!StoreDocument::Read(text, values, problem)) ... // the whole text is damaged: problem says how
//
// The text is an object of entries, one per key: {"i": 3} a 32-bit int, {"f": 0.5} a float
// ({"f": "NaN"}, "inf" and "-inf" for the values JSON has no number for), {"s": "text"} a text,
// {"q": ["text", ...]} a queue, its texts in order.
// An entry that is damaged (another shape, a value of the wrong kind) is left out with a warning
// naming its key and the others are kept, as a damaged row is on the desktop; an int beyond 32
// bits is clamped and a float beyond a float's range reads as infinity, with a warning.
#pragma once

#include <map>
#include <vector>
#include <string>

#include "engine/store/KeyValueStore.h"

namespace engine {

class StoreDocument {
public:
    using Values = std::map<std::string, KeyValueStore::Value, std::less<>>;

    using Queues = KeyValueStore::QueueRows;

    static std::string Write(const Values& values, const Queues& queues = {});
    // False when the text is not a JSON object (nothing is read; `problem` says why). Otherwise
    // true, with every entry that could be read in `values` (and `queues`, when given) and the
    // keys of those that could not in `lostKeys` (each also logged).
    static bool Read(const std::string& text, Values& values, std::vector<std::string>& lostKeys, std::string& problem,
                     Queues* queues = nullptr);
};

}  // namespace engine
