// Object: the root of every class that can be kept in a stream or a collection.
#pragma once

namespace kit {

class Stream;

// Every field of a derived class starts at zero (default member initialisers); the
// destructor is virtual so owners can free any object through this base.
class Object {
public:
    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
    virtual ~Object();

    // The stored form. The registry calls these when it reads or writes an object by its
    // stream-type id; a loader checks every count, length and range it reads and reports a
    // bad one through the stream's status.
    virtual void Load(Stream& stream);
    virtual void Store(Stream& stream) const;
};

} // namespace kit
