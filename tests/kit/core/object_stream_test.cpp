// Objects in streams: the registry, ReadObject/WriteObject, nesting, and links by index.
#include "kit/core/collection.h"
#include "kit/core/core_types.h"
#include "kit/core/memory_stream.h"
#include "kit/core/type_ids.h"
#include "kit/core/type_registry.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace kit {
namespace {

// A small streamable class with a sibling link.
class Point : public Object {
public:
    std::int16_t X = 0, Y = 0;
    // Not owned: it points at a point held by the same Shape, or is null.
    Point* Partner = nullptr;
    // Borrowed from a local vector in Shape::Store, so it is null outside that call.
    const std::vector<Object*>* Siblings = nullptr; // set by the writer
    // Counts Load calls over all points, so a test can prove that a refused object was not loaded
    // at all. Reset it before relying on it.
    static inline int Loads = 0;
    void Load(Stream& s) override {
        ++Loads;
        X = s.ReadI16();
        Y = s.ReadI16();
        // The partner may come later in the stream, so the stream keeps a reference to this
        // pointer until the owner ends the link scope. The point must not move in memory before
        // then.
        s.ReadSiblingLink(Partner);
    }
    // Must write the fields in the order Load reads them. Without siblings it writes 0, which
    // means no link.
    void Store(Stream& s) const override {
        s.WriteI16(X);
        s.WriteI16(Y);
        if (Siblings != nullptr)
            s.WriteLink(*Siblings, Partner);
        else
            s.WriteU16(0);
    }
};

// Registered as 501, it plays the valid object of the wrong class.
class Other : public Object {};

// An owner of points: the children, then an owner-held link to one of them.
class Shape : public Object {
public:
    // Held by pointer so that growing the vector does not move points whose Partner is still to be
    // filled in.
    std::vector<std::unique_ptr<Point>> Points;
    Point* Focused = nullptr;
    // The order is that of the stored points. Links are positions in this list counted from 1,
    // with 0 for none, so saving and loading must build it alike.
    std::vector<Object*> Children() const {
        std::vector<Object*> out;
        for (const auto& p : Points)
            out.push_back(p.get());
        return out;
    }
    void Load(Stream& s) override {
        std::uint16_t count = s.ReadU16();
        // Checked before any child is read, so a damaged count cannot start a long loop.
        if (count > 100) {
            s.Error(StreamDataError, count);
            return;
        }
        // Must come before the first point is read, because Point::Load asks for sibling links.
        s.BeginLinkScope();
        for (int i = 0; i < count && s.Ok(); ++i) {
            auto p = s.ReadObjectAs<Point>();
            // A failed or nil read gives null, which is left out so that Children never holds
            // null.
            if (p) Points.push_back(std::move(p));
        }
        // By now the points exist, so links in either direction can be filled in.
        s.EndLinkScope(Children());
        // Read after the children, so it can be resolved at once.
        Focused = s.ReadLink<Point>(Children());
    }
    void Store(Stream& s) const override {
        std::vector<Object*> children = Children();
        s.WriteU16(static_cast<std::uint16_t>(Points.size()));
        for (const auto& p : Points) {
            p->Siblings = &children;
            s.WriteObject(p.get());
            // The vector is a local, so a pointer left here would dangle after the return.
            p->Siblings = nullptr;
        }
        s.WriteLink(children, Focused);
    }
};

// Streams hold a pointer to types, so the tests declare this before their streams.
struct Registry {
    TypeRegistry types;
    Registry() {
        RegisterCoreTypes(types);
        types.RegisterType<Point>(500);
        types.RegisterType<Other>(501);
        types.RegisterType<Shape>(502);
    }
};

TEST(TypeRegistryTest, RefusesRepeatedIdsAndClasses) {
    TypeRegistry types;
    EXPECT_TRUE(types.RegisterType<Point>(500));
    EXPECT_FALSE(types.RegisterType<Other>(500)); // id taken
    EXPECT_FALSE(types.RegisterType<Point>(501)); // class taken
    EXPECT_FALSE(types.RegisterType<Other>(0));   // 0 is "no object"
    EXPECT_TRUE(RegisterCoreTypes(types));
    EXPECT_FALSE(RegisterCoreTypes(types));
    // Refused registrations add nothing: Point and the three core types make 4.
    EXPECT_EQ(types.Count(), 4u);
    ASSERT_NE(types.FindById(TypeId::Collection), nullptr);
    EXPECT_TRUE(types.FindById(TypeId::Collection)->Type == typeid(Collection));
}

TEST(ObjectStreamTest, ObjectRoundTripWithIdAndNil) {
    Registry r;
    MemoryStream s;
    s.SetTypeRegistry(&r.types);
    Point p;
    p.X = 3;
    p.Y = -4;
    s.WriteObject(&p);
    s.WriteObject(nullptr);
    // Id 500 (0x01F4), X 3, Y -4 as 0xFFFC, link 0, then the id 0 of the nil object, all low byte
    // first.
    EXPECT_EQ(s.Bytes(), (std::vector<std::uint8_t>{0xF4, 0x01, 3, 0, 0xFC, 0xFF, 0, 0, 0, 0}));
    s.Seek(0);
    auto back = s.ReadObjectAs<Point>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->X, 3);
    EXPECT_EQ(back->Y, -4);
    // A nil object is valid data: the result is null but the status stays good, so null alone does
    // not mean failure.
    EXPECT_EQ(s.ReadObject(), nullptr);
    EXPECT_TRUE(s.Ok());
}

TEST(ObjectStreamTest, UnknownUnexpectedAndUnregisteredTypesAreStreamErrors) {
    Registry r;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int kind; // 0 ReadObject, 1 ReadObjectAs<Point>, 2 ReadObject allowing only 500
    };
    // The first id is 0x3039 (12345), which is not registered. The next two hold 501, which is
    // registered but not what the caller accepts. The last stops after one byte of X.
    const Case cases[] = {
        {"unknown id", {0x39, 0x30, 1, 2, 3, 4}, 0},
        {"another class", {0xF5, 0x01}, 1},
        {"id not allowed", {0xF5, 0x01}, 2},
        {"truncated object", {0xF4, 0x01, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStream s(c.bytes);
        s.SetTypeRegistry(&r.types);
        Point::Loads = 0;
        std::array<std::uint16_t, 1> only = {500};
        std::unique_ptr<Object> o = c.kind == 1   ? s.ReadObjectAs<Point>()
                                    : c.kind == 2 ? s.ReadObject(only)
                                                  : s.ReadObject();
        EXPECT_EQ(o, nullptr);
        EXPECT_NE(s.Status, StreamOk);
        if (c.kind != 0) {
            EXPECT_EQ(s.Status, StreamGetError);
        }
        if (c.kind == 1) {
            EXPECT_EQ(Point::Loads, 0); // refused before loading
        }
    }
    MemoryStream w;
    w.SetTypeRegistry(&r.types);
    // Has no id in the registry, so there is nothing to write in front of it.
    class Unregistered : public Object {
    } u;
    w.WriteObject(&u);
    EXPECT_EQ(w.Status, StreamPutError);
}

TEST(ObjectStreamTest, DeepNestingIsRefusedNotOverflowed) {
    Registry r;
    MemoryStream s;
    // 10000 collections each holding the next: id 100, count 1, limit 1, delta 0.
    for (int i = 0; i < 10000; ++i) {
        s.WriteU16(TypeId::Collection);
        s.WriteU16(1);
        s.WriteU16(1);
        s.WriteU16(0);
    }
    // The item of the innermost collection is id 0, no object.
    s.WriteU16(0);
    s.Seek(0);
    s.SetTypeRegistry(&r.types);
    EXPECT_EQ(s.ReadObject(), nullptr);
    // Reading recurses once per level, so the stream must give up with an error before the call
    // stack runs out.
    EXPECT_EQ(s.Status, StreamDataError);
}

TEST(ObjectStreamTest, LinksResolveForwardAndBackByIndex) {
    Registry r;
    Shape shape;
    for (int i = 0; i < 3; ++i) {
        shape.Points.push_back(std::make_unique<Point>());
        shape.Points.back()->X = static_cast<std::int16_t>(i);
    }
    // Stored as link 3, and read before point 2 exists.
    shape.Points[0]->Partner = shape.Points[2].get(); // forward
    shape.Points[2]->Partner = shape.Points[1].get(); // backward
    shape.Focused = shape.Points[1].get();
    MemoryStream s;
    s.SetTypeRegistry(&r.types);
    s.WriteObject(&shape);
    ASSERT_TRUE(s.Ok());
    s.Seek(0);
    auto back = s.ReadObjectAs<Shape>();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Points.size(), 3u);
    // Compared with the new points, since a link must lead into the loaded copy and not to the
    // original shape.
    EXPECT_EQ(back->Points[0]->Partner, back->Points[2].get());
    EXPECT_EQ(back->Points[1]->Partner, nullptr);
    EXPECT_EQ(back->Points[2]->Partner, back->Points[1].get());
    EXPECT_EQ(back->Focused, back->Points[1].get());
}

// Shape with one point: 502, count 1, point (500, x, y, link), then the owner link.
std::vector<std::uint8_t> OnePointShape(std::uint16_t siblingLink, std::uint16_t ownerLink) {
    // Only the low byte of each link is kept, so the arguments must stay below 256.
    return {0xF6,
            0x01,
            1,
            0,
            0xF4,
            0x01,
            0,
            0,
            0,
            0,
            static_cast<std::uint8_t>(siblingLink),
            0,
            static_cast<std::uint8_t>(ownerLink),
            0};
}

TEST(ObjectStreamTest, BadLinksFailTheLoad) {
    Registry r;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // With one child the valid links are 0 and 1, so 2 and 5 are out of range. The last case is a
    // lone point with link 1, read without an owner to open a link scope.
    std::vector<Case> cases = {
        {"sibling link past the children", OnePointShape(2, 0)},
        {"owner link past the children", OnePointShape(0, 5)},
        {"link outside any owner", {0xF4, 0x01, 0, 0, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStream s(c.bytes);
        s.SetTypeRegistry(&r.types);
        EXPECT_EQ(s.ReadObject(), nullptr);
        EXPECT_EQ(s.Status, StreamDataError);
    }
    // The same layout with valid links loads, so the failures above come from the link values.
    // Link 1 is the first child, which makes the point its own partner.
    MemoryStream good(OnePointShape(1, 1));
    good.SetTypeRegistry(&r.types);
    auto shape = good.ReadObjectAs<Shape>();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Points[0]->Partner, shape->Points[0].get());

    // A link to an object that is not among the children cannot be written.
    Point stranger;
    std::vector<Object*> children;
    MemoryStream w;
    w.WriteLink(children, &stranger);
    EXPECT_EQ(w.Status, StreamPutError);
}

} // namespace
} // namespace kit
