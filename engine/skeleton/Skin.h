// A named set of attachments, looked up by (slot index, attachment key), plus the bones
// that only exist while this skin is worn. Immutable once loaded; depends only on the
// attachment type. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/skeleton/Attachment.h"

namespace eng {

class Skin {
  public:
    using Key = std::pair<int, std::string>;  // slot index, attachment key

    explicit Skin(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    void setAttachment(int slot, const std::string& key, std::unique_ptr<Attachment> a) {
        attachments_[Key(slot, key)] = std::move(a);
    }
    const Attachment* getAttachment(int slot, const std::string& key) const {
        auto it = attachments_.find(Key(slot, key));
        return it == attachments_.end() ? nullptr : it->second.get();
    }
    const std::map<Key, std::unique_ptr<Attachment>>& attachments() const { return attachments_; }

    std::vector<int> bones;  // indices of bones marked skin-only that this skin activates

  private:
    std::string name_;
    std::map<Key, std::unique_ptr<Attachment>> attachments_;
};

}  // namespace eng
