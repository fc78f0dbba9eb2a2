// Object: the root of every class that can be kept in a stream or a collection.
#include "kit/core/object.h"

namespace kit {

Object::~Object() = default;

void Object::Load(Stream&) {}

void Object::Store(Stream&) const {}

} // namespace kit
