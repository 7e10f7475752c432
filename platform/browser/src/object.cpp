#include "browser/object.h"

namespace browser {
namespace {
std::atomic<int64_t> live_objects{0};
}

Object::Object() {
  ++live_objects;
}
Object::~Object() {
  --live_objects;
}

uint32_t Object::Release() {
  const uint32_t left = --references_;
  if (left == 0) delete this;
  return left;
}

int64_t Object::Live_Objects() {
  return live_objects;
}

}  // namespace browser
