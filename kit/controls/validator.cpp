// Validators: the base protocol, the filter and picture validators, and the date and time
// validators that keep packed DOS values.
#include "kit/controls/validator.h"

#include "kit/core/stream.h"
#include "kit/core/text.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace kit {

// --- Base protocol ---------------------------------------------------------------------------

bool Validator::AcceptsText(std::string_view) {
    return true;
}
void Validator::ReportInvalid() {}
bool Validator::AcceptsInput(std::string&, bool) {
    return true;
}
std::size_t Validator::TransferValue(std::string&, void*, int) {
    return 0;
}

void Validator::AdjustTransferText(std::string&, int) {}

bool Validator::Check(std::string_view text) {
    // ReportInvalid runs only after a refusal, so an override may show a message without checking
    // the text again.
    if (AcceptsText(text)) return true;
    ReportInvalid();
    return false;
}

void Validator::Load(Stream& stream) {
    Options = stream.ReadU16();
}
void Validator::Store(Stream& stream) const {
    stream.WriteU16(Options);
}

// --- Filter --------------------------------------------------------------------------------

CharSet MakeCharSet(std::string_view chars) {
    CharSet set;
    for (unsigned char c : chars)
        set.set(c);
    return set;
}

CharSet CharRange(unsigned char first, unsigned char last) {
    CharSet set;
    // The counter is wider than a byte, so a range ending at 255 terminates; an unsigned char
    // would wrap to 0 and loop forever. If first is above last the set stays empty.
    for (unsigned c = first; c <= last; ++c)
        set.set(c);
    return set;
}

bool FilterValidator::AcceptsText(std::string_view text) {
    for (unsigned char c : text)
        if (!Allowed.test(c)) return false;
    return true;
}

bool FilterValidator::AcceptsInput(std::string& text, bool) {
    return AcceptsText(text);
}

void FilterValidator::Load(Stream& stream) {
    // Load and Store must keep the same order: the base options first, then the 32 bytes of the
    // set.
    Validator::Load(stream);
    std::uint8_t bytes[32];
    stream.Read(bytes, sizeof bytes);
    Allowed.reset();
    for (int i = 0; i < 256; ++i)
        if (bytes[i / 8] & (1u << (i % 8))) Allowed.set(static_cast<std::size_t>(i));
}

void FilterValidator::Store(Stream& stream) const {
    Validator::Store(stream);
    std::uint8_t bytes[32] = {};
    // Character 65, for example, lands in byte 8 as bit 1, since 65 = 8 * 8 + 1. Load tests the
    // same positions.
    for (int i = 0; i < 256; ++i)
        if (Allowed.test(static_cast<std::size_t>(i)))
            bytes[i / 8] = static_cast<std::uint8_t>(bytes[i / 8] | (1u << (i % 8)));
    stream.Write(bytes, sizeof bytes);
}

// --- Picture grammar -----------------------------------------------------------------------

namespace {

enum class CharKind { Digit, Letter, LetterUpper, AnyUpper, Any, Literal };

// Declared ahead because a Node holds sequences of Nodes; the picture becomes a tree that
// PictureParser builds and PictureMatcher walks without changing it.
struct Node;
using Seq = std::vector<Node>;

// One element of a parsed picture, with type telling which fields count: kind and literal for
// Char, alternatives for Alt and Opt, count and item for Rep. The unique_ptr makes a Node movable
// but not copyable, so nodes are moved into their sequence.
struct Node {
    enum Type { Char, Alt, Opt, Rep } type = Char;
    CharKind kind = CharKind::Literal;
    unsigned char literal = 0;
    std::vector<Seq> alternatives; // Alt, Opt (an Opt holds one Alt-like list)
    int count = -1;                // Rep: -1 any number
    std::unique_ptr<Node> item;    // Rep

    Node() = default;
    Node(Node&&) = default;
    Node& operator=(Node&&) = default;
};

// Bounds the recursion of the parser and thereby the depth of the tree. ParseItem passes on a
// deeper level for each bracket and each repetition, and ParseAlternatives does the test.
constexpr int MaxPictureNesting = 32;

class PictureParser {
public:
    explicit PictureParser(std::string_view p) : p_(p) {}

    bool Parse(std::vector<Seq>& top) {
        // The top level has no closing bracket, so the closer is 0. ParseSeq stops at a stray ] or
        // } without consuming it, and the position test below then rejects the picture.
        if (!ParseAlternatives(top, 0, 0)) return false;
        return pos_ == p_.size();
    }

private:
    // Reads sequences separated by commas up to closer and consumes the closer itself. An empty
    // sequence is allowed, so {a,} stands for an a or nothing.
    bool ParseAlternatives(std::vector<Seq>& out, char closer, int depth) {
        if (depth > MaxPictureNesting) return false;
        for (;;) {
            Seq seq;
            if (!ParseSeq(seq, depth)) return false;
            out.push_back(std::move(seq));
            if (pos_ < p_.size() && p_[pos_] == ',') {
                ++pos_;
                continue;
            }
            break;
        }
        if (closer == 0) return true;
        if (pos_ >= p_.size() || p_[pos_] != closer) return false;
        ++pos_;
        return true;
    }

    bool ParseSeq(Seq& seq, int depth) {
        while (pos_ < p_.size()) {
            char c = p_[pos_];
            // These characters belong to the caller and stay unread: ParseAlternatives decides
            // whether a comma starts another alternative and whether the bracket is the one it
            // expects.
            if (c == ',' || c == ']' || c == '}') return true;
            Node node;
            if (!ParseItem(node, depth)) return false;
            seq.push_back(std::move(node));
        }
        return true;
    }

    bool ParseItem(Node& node, int depth) {
        if (pos_ >= p_.size()) return false;
        unsigned char c = static_cast<unsigned char>(p_[pos_++]);
        switch (c) {
        case '*': {
            node.type = Node::Rep;
            // Digits right after the star are always read as the count, so repeating a literal
            // digit takes a semicolon: *;5 is any number of fives, while *5# is five digits. A
            // count of 0 matches nothing.
            if (pos_ < p_.size() && p_[pos_] >= '0' && p_[pos_] <= '9') {
                int n = 0;
                while (pos_ < p_.size() && p_[pos_] >= '0' && p_[pos_] <= '9') {
                    n = n * 10 + (p_[pos_++] - '0');
                    // Tested after every digit, so n never grows far enough to overflow, however
                    // many digits follow.
                    if (n > 255) return false;
                }
                node.count = n;
            }
            if (pos_ >= p_.size()) return false;
            char next = p_[pos_];
            // A repetition needs an item of its own. Refusing a second star also excludes nested
            // unlimited repeats such as **x; a group is needed to repeat a repetition.
            if (next == ',' || next == ']' || next == '}' || next == '*') return false;
            node.item = std::make_unique<Node>();
            return ParseItem(*node.item, depth + 1);
        }
        case '[':
            node.type = Node::Opt;
            return ParseAlternatives(node.alternatives, ']', depth + 1);
        case '{':
            node.type = Node::Alt;
            return ParseAlternatives(node.alternatives, '}', depth + 1);
        case ';':
            if (pos_ >= p_.size()) return false;
            node.kind = CharKind::Literal;
            node.literal = static_cast<unsigned char>(p_[pos_++]);
            return true;
        case '#':
            node.kind = CharKind::Digit;
            return true;
        case '?':
            node.kind = CharKind::Letter;
            return true;
        case '&':
            node.kind = CharKind::LetterUpper;
            return true;
        case '!':
            node.kind = CharKind::AnyUpper;
            return true;
        case '@':
            node.kind = CharKind::Any;
            return true;
        default:
            node.kind = CharKind::Literal;
            node.literal = c;
            return true;
        }
    }

    std::string_view p_;
    std::size_t pos_ = 0;
};

bool IsLetter(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    // A high byte counts as a letter only when the case tables give it two different forms, so a
    // character without a case pair is not one.
    return c >= 0x80 && UpperCaseTable[c] != LowerCaseTable[c];
}

// A backtracking matcher: every way of consuming the text is tried until one consumes all
// of it with the rest of the picture able to match nothing (complete). Reaching the end of
// the text where the picture still wants a character makes the text incomplete; the
// characters wanted there are remembered for filling in literals.
class PictureMatcher {
public:
    using Cont = std::function<bool(std::size_t)>;

    PictureMatcher(const std::vector<Seq>& top, std::string_view text)
        : top_(top), text_(text), out_(text) {}

    // Complete wins over Incomplete: with the picture #[#] and the text 1, the optional digit
    // first records an incomplete path, then leaving it out completes the match.
    PictureResult Run() {
        bool complete = MatchAlternatives(top_, 0, [this](std::size_t p) {
            if (budget_ <= 0) return true;
            return p == text_.size();
        });
        // Must come before the other results: once the budget is spent the matchers return true
        // merely to unwind, so complete would not mean a real match. The undecided text is
        // reported as Error.
        if (budget_ <= 0) return PictureResult::Error;
        if (complete) {
            result_ = out_;
            return PictureResult::Complete;
        }
        if (incomplete_) {
            result_ = incompleteOut_;
            return PictureResult::Incomplete;
        }
        return PictureResult::Error;
    }

    const std::string& Result() const { return result_; }
    // The one literal every incomplete path wants next, or -1.
    int ForcedLiteral() const { return forcedValid_ ? forced_ : -1; }

private:
    bool MatchAlternatives(const std::vector<Seq>& alts, std::size_t pos, const Cont& k) {
        for (const Seq& seq : alts)
            if (MatchSeq(seq, 0, pos, k)) return true;
        return false;
    }

    // Matches the sequence from element i on. Each element receives the rest of the sequence as
    // its continuation k, so a failure further along returns here and makes the element try its
    // next way.
    bool MatchSeq(const Seq& seq, std::size_t i, std::size_t pos, const Cont& k) {
        if (--budget_ <= 0) return true;
        if (i == seq.size()) return k(pos);
        return MatchNode(seq[i], pos, [&](std::size_t p) { return MatchSeq(seq, i + 1, p, k); });
    }

    bool MatchNode(const Node& node, std::size_t pos, const Cont& k) {
        if (--budget_ <= 0) return true;
        switch (node.type) {
        case Node::Char:
            return MatchChar(node, pos, k);
        case Node::Alt:
            return MatchAlternatives(node.alternatives, pos, k);
        case Node::Opt:
            // The optional part is tried first and skipped only if that leads to no complete
            // match; this order also decides which incomplete path is recorded first.
            if (MatchAlternatives(node.alternatives, pos, k)) return true;
            return k(pos);
        case Node::Rep:
            if (node.count >= 0) return MatchCount(*node.item, node.count, pos, k);
            return MatchAny(*node.item, pos, k);
        }
        return false;
    }

    // A round counts even if the item consumes nothing, so *3[#] accepts anything from zero to
    // three digits.
    bool MatchCount(const Node& item, int left, std::size_t pos, const Cont& k) {
        if (left == 0) return k(pos);
        return MatchNode(item, pos,
                         [&](std::size_t p) { return MatchCount(item, left - 1, p, k); });
    }

    bool MatchAny(const Node& item, std::size_t pos, const Cont& k) {
        // Greedy: another round first, as long as it consumes something.
        if (MatchNode(item, pos, [&](std::size_t p) { return p > pos && MatchAny(item, p, k); }))
            return true;
        // Reached when no further round led to a match. The p > pos test above is what ends the
        // recursion for an item that can match nothing, such as *[#], which would otherwise repeat
        // at the same position forever.
        return k(pos);
    }

    bool MatchChar(const Node& node, std::size_t pos, const Cont& k) {
        if (pos >= text_.size()) {
            NoteIncomplete(node);
            return false;
        }
        const unsigned char c = static_cast<unsigned char>(text_[pos]);
        unsigned char put = c;
        switch (node.kind) {
        case CharKind::Digit:
            if (c < '0' || c > '9') return false;
            break;
        case CharKind::Letter:
            if (!IsLetter(c)) return false;
            break;
        case CharKind::LetterUpper:
            if (!IsLetter(c)) return false;
            put = UpperCaseTable[c];
            break;
        case CharKind::AnyUpper:
            put = UpperCaseTable[c];
            break;
        case CharKind::Any:
            break;
        case CharKind::Literal:
            // Compared without regard to case, but the picture's spelling is stored: a typed x
            // against the literal X becomes X.
            if (UpperCaseTable[c] != UpperCaseTable[node.literal]) return false;
            put = node.literal;
            break;
        }
        // out_ is shared by all paths and not restored on backtracking. That works because a path
        // writes every position it passes before going on, so leftovers of a failed attempt are
        // overwritten before the result is taken.
        out_[pos] = static_cast<char>(put);
        return k(pos + 1);
    }

    // Called when a path reaches the end of the text and still wants a character. The first such
    // path supplies the rewritten text, and later ones can only withdraw the forced literal.
    void NoteIncomplete(const Node& node) {
        if (!incomplete_) {
            incomplete_ = true;
            incompleteOut_ = out_;
            forcedValid_ = node.kind == CharKind::Literal;
            forced_ = node.literal;
            return;
        }
        // After 12, the picture ##/## wants only a slash, so it is forced. With ##{-,/} the two
        // paths disagree and nothing is; once cleared, the flag stays cleared for this matcher.
        if (node.kind != CharKind::Literal || node.literal != forced_) forcedValid_ = false;
    }

    const std::vector<Seq>& top_;
    std::string_view text_;
    std::string out_;
    std::string result_;
    std::string incompleteOut_;
    bool incomplete_ = false;
    bool forcedValid_ = false;
    unsigned char forced_ = 0;
    long budget_ = 200000; // a hostile picture cannot make the match run away
};

} // namespace

bool PictureSyntaxOk(std::string_view picture) {
    std::vector<Seq> top;
    return PictureParser(picture).Parse(top);
}

// Parses the picture once and matches the text against it. With fill, each round appends one
// forced literal and matches again: for ##--## and the text 12, two rounds add the dashes and the
// third stops at the wanted digit, leaving 12--.
PictureResult MatchPicture(std::string_view picture, std::string& text, bool fill) {
    std::vector<Seq> top;
    if (!PictureParser(picture).Parse(top)) return PictureResult::Syntax;
    // With fill an empty text goes on to the matcher, because the picture may begin with literals
    // to be typed for the user.
    if (text.empty() && !fill) return PictureResult::Empty;
    for (int round = 0;; ++round) {
        PictureMatcher matcher(top, text);
        PictureResult r = matcher.Run();
        // Returns before the assignment below, so a text that fails in the first round keeps what
        // the caller passed in.
        if (r == PictureResult::Error) return r;
        text = matcher.Result();
        if (r == PictureResult::Complete) return r;
        const int forced = matcher.ForcedLiteral();
        // Stops when nothing is forced or after 255 appended literals, which bounds the work of
        // one call.
        if (!fill || forced < 0 || round >= 255) {
            return text.empty() ? PictureResult::Empty : PictureResult::Incomplete;
        }
        text.push_back(static_cast<char>(forced));
    }
}

PictureValidator::PictureValidator(std::string picture, bool fill) {
    if (fill) Options |= ValidatorFill;
    SetPicture(std::move(picture));
}

void PictureValidator::SetPicture(std::string picture) {
    picture_ = std::move(picture);
    // Status is derived here on each change, so replacing a malformed picture with a good one
    // makes the validator usable again.
    Status = PictureSyntaxOk(picture_) ? ValidatorOk : ValidatorSyntax;
}

bool PictureValidator::AcceptsText(std::string_view text) {
    if (!Usable()) return false;
    // The match rewrites its text, so the end check works on a copy and the caller's text keeps
    // its case. An incomplete text is refused here, though AcceptsInput lets it pass.
    std::string copy(text);
    PictureResult r = MatchPicture(picture_, copy, false);
    return r == PictureResult::Complete || r == PictureResult::Empty;
}

bool PictureValidator::AcceptsInput(std::string& text, bool fill) {
    if (!Usable()) return false;
    std::string copy = text;
    // Literals are filled in only if both the caller and the ValidatorFill option ask for it.
    PictureResult r = MatchPicture(picture_, copy, fill && (Options & ValidatorFill) != 0);
    if (r == PictureResult::Error || r == PictureResult::Syntax) return false;
    // Written only after the match was accepted, so a refused keystroke leaves the line's text as
    // it was.
    text = copy;
    return true;
}

void PictureValidator::Load(Stream& stream) {
    Validator::Load(stream);
    // Goes through SetPicture so that Status is worked out again from the picture; it is not part
    // of the stored form.
    SetPicture(stream.ReadString());
}

void PictureValidator::Store(Stream& stream) const {
    Validator::Store(stream);
    stream.WriteString(picture_);
}

// --- Dates and times -----------------------------------------------------------------------

DateTimeFormat& ValidatorCountry() {
    // One instance shared by all date and time validators; a change through the returned reference
    // affects the next text any of them formats or parses.
    static DateTimeFormat format;
    return format;
}

namespace {

// Splits text into runs of digits; anything else separates. A letter suffix is returned.
std::vector<int> NumberFields(std::string_view text, std::vector<int>* digitCounts, char* suffix) {
    std::vector<int> fields;
    std::size_t i = 0;
    if (suffix != nullptr) *suffix = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            int value = 0, digits = 0;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                // Adding up stops after six digits, so a long run cannot overflow the int; the
                // remaining digits are still consumed and counted.
                if (digits < 6) value = value * 10 + (text[i] - '0');
                ++digits;
                ++i;
            }
            // A run of more than five digits becomes -1, which the parsers refuse as a negative
            // field.
            fields.push_back(digits > 5 ? -1 : value);
            // The count includes leading zeros, which lets ParseDosDate tell the year 05 from
            // 0005.
            if (digitCounts != nullptr) digitCounts->push_back(digits);
            continue;
        }
        if (c == ':' || c == '-' || c == '/' || c == '.' || c == ' ') {
            ++i;
            continue;
        }
        // The suffix must be the last character and the caller must want one. ParseDosDate passes
        // null, so a letter in a date ends in the empty result below.
        if (suffix != nullptr && i + 1 == text.size() &&
            (c == 'a' || c == 'p' || c == 'A' || c == 'P')) {
            *suffix = static_cast<char>(c | 0x20);
            ++i;
            continue;
        }
        return {}; // a character no date or time holds
    }
    return fields;
}

// Month must be 1 to 12, since it indexes the table; ParseDosDate checks this before calling.
int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // By the Gregorian rule 2000 is a leap year but 2100, which a packed date can hold, is not.
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return days[month - 1];
}

} // namespace

std::string FormatDosDate(std::uint16_t packed, const DateTimeFormat& format) {
    // Unpacks the fields without checking them against the calendar. 10143, for example, is 19 *
    // 512 + 12 * 32 + 31, which is 31 December 1999.
    const int day = packed & 31, month = (packed >> 5) & 15, year = 1980 + (packed >> 9);
    int a = month, b = day, c = year;
    if (format.DateOrder == 1) {
        a = day;
        b = month;
    } else if (format.DateOrder == 2) {
        a = year;
        b = month;
        c = day;
    }
    char buf[32];
    const char s = format.DateSeparator;
    if (format.DateOrder == 2)
        std::snprintf(buf, sizeof buf, "%04d%c%02d%c%02d", a, s, b, s, c);
    else
        std::snprintf(buf, sizeof buf, "%02d%c%02d%c%04d", a, s, b, s, c);
    return buf;
}

bool ParseDosDate(std::string_view text, const DateTimeFormat& format, std::uint16_t& packed) {
    std::vector<int> counts;
    std::vector<int> f = NumberFields(text, &counts, nullptr);
    if (f.size() != 3) return false;
    int yearIndex = format.DateOrder == 2 ? 0 : 2;
    int month = format.DateOrder == 1 ? f[1] : (format.DateOrder == 2 ? f[1] : f[0]);
    int day = format.DateOrder == 1 ? f[0] : (format.DateOrder == 2 ? f[2] : f[1]);
    int year = f[static_cast<std::size_t>(yearIndex)];
    if (year < 0 || month < 0 || day < 0) return false;
    // The number of digits typed decides, not the value: 79 becomes 2079, 80 becomes 1980 and 5
    // becomes 2005, while 0005 stays 5 and fails the range test below.
    if (counts[static_cast<std::size_t>(yearIndex)] <= 2) year += year < 80 ? 2000 : 1900;
    if (year < 1980 || year > 2107 || month < 1 || month > 12) return false;
    if (day < 1 || day > DaysInMonth(year, month)) return false;
    // Years 1980 to 2107 give 0 to 127, exactly what the seven year bits hold. Every failure
    // returns before this line, so the caller's value stays untouched.
    packed = static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
    return true;
}

std::string FormatDosTime(std::uint16_t packed, const DateTimeFormat& format) {
    int hours = packed >> 11;
    const int minutes = (packed >> 5) & 63, seconds = (packed & 31) * 2;
    char buf[32];
    const char s = format.TimeSeparator;
    if (format.TwelveHour) {
        // Taken before hours is reduced, since afterwards the half of the day is lost. Hour 0 is
        // written as 12 with a, 12 as 12 with p, and 13 as 1 with p.
        const char suffix = hours >= 12 ? 'p' : 'a';
        hours %= 12;
        if (hours == 0) hours = 12;
        std::snprintf(buf, sizeof buf, "%d%c%02d%c%02d%c", hours, s, minutes, s, seconds, suffix);
    } else {
        std::snprintf(buf, sizeof buf, "%02d%c%02d%c%02d", hours, s, minutes, s, seconds);
    }
    return buf;
}

// The format is not consulted: separators are accepted as NumberFields takes them, and a suffix is
// understood even when times are shown in 24 hours. The seconds may be left out and then count as
// 0.
bool ParseDosTime(std::string_view text, const DateTimeFormat&, std::uint16_t& packed) {
    char suffix = 0;
    std::vector<int> f = NumberFields(text, nullptr, &suffix);
    if (f.size() < 2 || f.size() > 3) return false;
    int hours = f[0], minutes = f[1], seconds = f.size() == 3 ? f[2] : 0;
    if (hours < 0 || minutes < 0 || seconds < 0) return false;
    if (suffix != 0) {
        if (hours < 1 || hours > 12) return false;
        // Turns 12 into 0 before the afternoon is added, so 12a gives 0, 12p gives 12 and 1p gives
        // 13.
        hours %= 12;
        if (suffix == 'p') hours += 12;
    }
    if (hours > 23 || minutes > 59 || seconds > 59) return false;
    // Seconds are kept in steps of two, so an odd second is lost: 13:45:31 is packed as 26624 +
    // 1440 + 15 = 28079 and is shown again as 13:45:30.
    packed = static_cast<std::uint16_t>((hours << 11) | (minutes << 5) | (seconds / 2));
    return true;
}

DateValidator::DateValidator() : PictureValidator(std::string(DatePicture), false) {
    // Marks the line's data as moved by TransferValue, as a packed u16 instead of a string.
    Options |= ValidatorTransfer;
}

bool DateValidator::AcceptsText(std::string_view text) {
    if (!PictureValidator::AcceptsText(text)) return false;
    std::uint16_t packed = 0;
    // The picture checks only the shape, so 02-30-1999 gets this far and is refused by the
    // calendar. An empty text passes the picture but has no number fields, so it is refused here
    // as well.
    return ParseDosDate(text, ValidatorCountry(), packed);
}

std::size_t DateValidator::TransferValue(std::string& text, void* data, int direction) {
    std::uint16_t value = 0;
    if (direction == TransferSet && data != nullptr) {
        // Copied byte by byte because data points into a record and need not be aligned for a u16.
        std::memcpy(&value, data, sizeof value);
        text = FormatDosDate(value, ValidatorCountry());
    } else if (direction == TransferGet && data != nullptr) {
        // The old value is read first, so that a failed parse writes back what the record already
        // held.
        std::memcpy(&value, data, sizeof value);
        ParseDosDate(text, ValidatorCountry(), value); // an unreadable text keeps the value
        std::memcpy(data, &value, sizeof value);
    }
    // The size is returned for every direction and also for null data, so a caller can learn the
    // field's size without moving anything.
    return sizeof value;
}

TimeValidator::TimeValidator() : PictureValidator(std::string(TimePicture), false) {
    Options |= ValidatorTransfer;
}

bool TimeValidator::AcceptsText(std::string_view text) {
    if (!PictureValidator::AcceptsText(text)) return false;
    std::uint16_t packed = 0;
    // Adds the range checks the picture cannot make: 25:00 has the right shape but is no time. As
    // with dates, an empty text is refused.
    return ParseDosTime(text, ValidatorCountry(), packed);
}

std::size_t TimeValidator::TransferValue(std::string& text, void* data, int direction) {
    std::uint16_t value = 0;
    if (direction == TransferSet && data != nullptr) {
        std::memcpy(&value, data, sizeof value);
        text = FormatDosTime(value, ValidatorCountry());
    } else if (direction == TransferGet && data != nullptr) {
        std::memcpy(&value, data, sizeof value);
        // The result is ignored on purpose: on failure value still holds the time read from the
        // record, and that is written back.
        ParseDosTime(text, ValidatorCountry(), value);
        std::memcpy(data, &value, sizeof value);
    }
    return sizeof value;
}

} // namespace kit
