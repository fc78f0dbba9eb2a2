// A set of command numbers 0..255, the form in which commands are enabled and disabled as a
// group. Commands from 256 up cannot be disabled, so the set never holds them.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>

namespace kit {

class CommandSet {
public:
    static constexpr int Size = 256;

    CommandSet() = default;
    CommandSet(std::initializer_list<int> commands) {
        for (int c : commands)
            Add(c);
    }
    // Commands first..last.
    static CommandSet Range(int first, int last) {
        CommandSet s;
        for (int c = first; c <= last; ++c)
            s.Add(c);
        return s;
    }
    static CommandSet AllCommands() {
        CommandSet s;
        s.bits_.set();
        return s;
    }

    // A command past 255 is always a member (it can never be disabled).
    bool Has(int command) const {
        if (command < 0) return false;
        if (command >= Size) return true;
        return bits_.test(static_cast<std::size_t>(command));
    }
    void Add(int command) {
        if (command >= 0 && command < Size) bits_.set(static_cast<std::size_t>(command));
    }
    void Remove(int command) {
        if (command >= 0 && command < Size) bits_.reset(static_cast<std::size_t>(command));
    }
    void Add(const CommandSet& other) { bits_ |= other.bits_; }
    void Remove(const CommandSet& other) { bits_ &= ~other.bits_; }
    bool Empty() const { return bits_.none(); }
    bool operator==(const CommandSet&) const = default;

private:
    std::bitset<Size> bits_;
};

} // namespace kit
