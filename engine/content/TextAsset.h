// TextAsset: the text of a file (.txt, .json, .csv, .xml, .md, .yaml, .bytes), read as bytes.
//
//   std::string csv = Resources::Load<TextAsset>("Data/Names")->text();
//
// A file whose name ends in another type's extension (".prefab.json") is that type instead.
#pragma once

#include <string>

#include "engine/content/Asset.h"

namespace engine {

class TextAsset : public Asset {
    ENGINE_ASSET(TextAsset)
public:
    explicit TextAsset(std::string text = {}) : text_(std::move(text)) {}
    const std::string& text() const { return text_; }
    void SetText(std::string text) {
        text_ = std::move(text);
        MarkChanged();
    }
    bool Save(const std::string& file, std::string& error) override;

private:
    std::string text_;
};

}  // namespace engine
