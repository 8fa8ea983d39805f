/*
 * Files each byte vector under its name by moving it, without copying the bytes again.
 */
#include "content/registry.h"

namespace content {

void Registry::addMember(const std::string& name, Bytes bytes) {
  members_[name] = std::move(bytes);
}

void Registry::addLooseFile(const std::string& name, Bytes bytes) {
  loose_[name] = std::move(bytes);
}

}  // namespace content
