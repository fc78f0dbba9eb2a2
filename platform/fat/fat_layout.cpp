// The FAT12 medium: boot record checks, packed 12-bit FAT entries in both copies, cluster
// chains checked for range and loops, directories with long-name entries and aliases.
#include "platform/fat/fat_layout.h"

#include "platform/dos/wildcard.h"

#include <algorithm>
#include <cstring>

namespace platform::fat {

namespace {

// Reads and edits a FAT12 volume that is held whole in memory as one byte vector. Mount takes the
// geometry from the boot record and must succeed first, since the other Layout methods index the
// image by those fields. Cluster chains come from the FAT; a directory is turned into a list of
// byte offsets of its 32-byte slots, and entries are parsed from or written into these slots.
// Writes made here also mark their 512-byte sectors in the dirty set. The free functions convert
// names between their disk forms and UTF-8 and decide which names are allowed.
std::uint32_t U16(const std::uint8_t* p) { return p[0] | std::uint32_t(p[1]) << 8; }
// The low word comes first: bytes 78 56 34 12 give 0x12345678.
std::uint32_t U32(const std::uint8_t* p) { return U16(p) | U16(p + 2) << 16; }

// Code page 437's upper half as Unicode.
constexpr char16_t Cp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The lead byte carries the top bits and each further byte six more: U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string Utf16ToUtf8(const std::u16string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // A high and a low surrogate join into one character: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = U+1F600. The length test keeps a high surrogate at the very end from
        // reading past the string.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, c);
    }
    return out;
}

// Lower-case letters are refused, so callers fold to upper case first.
bool ShortChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'()-@^_`{}~").find(char(c)) != std::string_view::npos;
}

// The long-name units an entry holds at its 13 positions.
constexpr int LfnPos[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};

} // namespace

// ---- names ----

bool Utf8ToUtf16(std::string_view t, std::u16string& out) {
    // On a false return, out may hold the units decoded before the bad byte.
    out.clear();
    for (std::size_t i = 0; i < t.size();) {
        auto c = static_cast<unsigned char>(t[i]);
        char32_t cp;
        int n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            n = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            n = 4;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (i + n > t.size())
            return false;
        for (int k = 1; k < n; ++k) {
            auto cc = static_cast<unsigned char>(t[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (cc & 0x3F);
        }
        // Refuses values written with more bytes than they need (C0 AF would decode to '/'),
        // values above U+10FFFF, and surrogates, which have no place in UTF-8.
        if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
            return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
        i += std::size_t(n);
    }
    return true;
}

std::string Cp437ToUtf8(std::string_view bytes) {
    std::string out;
    // The loop variable is unsigned so that bytes from 0x80 up give a valid table index: 0x81 uses
    // entry 1, U+00FC.
    for (unsigned char c : bytes)
        AppendUtf8(out, c < 0x80 ? char32_t(c) : char32_t(Cp437High[c - 0x80]));
    return out;
}

std::string ShortNameText(const std::uint8_t* raw) {
    std::string base(reinterpret_cast<const char*>(raw), 8), ext(reinterpret_cast<const char*>(raw + 8), 3);
    // A first byte of E5h marks a deleted slot, so a name that really starts with E5h is stored
    // with 05h, which is turned back here.
    if (!base.empty() && static_cast<unsigned char>(base[0]) == 0x05)
        base[0] = char(0xE5);
    // Only the padding at the end goes; spaces inside the name stay.
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    while (!ext.empty() && ext.back() == ' ')
        ext.pop_back();
    return Cp437ToUtf8(ext.empty() ? base : base + "." + ext);
}

std::uint8_t ShortNameChecksum(const std::uint8_t* raw11) {
    std::uint8_t sum = 0;
    // Rotates the sum right by one bit and adds the next byte, modulo 256: a sum of 1 rotates to
    // 0x80, and adding 'A' (0x41) gives 0xC1. The input is the raw padded form without a dot, not
    // the displayed name.
    for (int i = 0; i < 11; ++i)
        sum = std::uint8_t(((sum & 1) << 7) + (sum >> 1) + raw11[i]);
    return sum;
}

bool IsUpperShortName(std::string_view name) {
    if (name == "." || name == "..")
        return true;
    auto dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    // Besides the lengths this refuses ".X" (no base), "A." (a dot without an extension) and
    // "A.B.C" (a second dot).
    if (base.empty() || base.size() > 8 || ext.size() > 3 ||
        (dot != std::string_view::npos && ext.empty()) ||
        ext.find('.') != std::string_view::npos)
        return false;
    for (unsigned char c : base)
        if (!ShortChar(c))
            return false;
    for (unsigned char c : ext)
        if (!ShortChar(c))
            return false;
    return true;
}

Err CheckFatName(std::string_view name) {
    std::u16string units;
    if (!Utf8ToUtf16(name, units))
        return dos::ErrCode::InvalidCharacters;
    // The limit counts UTF-16 units, as long-name entries store them, so a character above U+FFFF
    // counts twice.
    if (units.size() > 255)
        return dos::ErrCode::NameTooLong;
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_not_of(" .") == std::string_view::npos)
        return dos::ErrCode::InvalidCharacters;
    // Only ASCII is checked here; bytes from 0x80 up pass, having been decoded as valid UTF-8
    // above.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || std::string_view("\\/:*?\"<>|").find(char(c)) !=
                                          std::string_view::npos)
            return dos::ErrCode::InvalidCharacters;
    return dos::ErrCode::Ok;
}

// ---- mount ----

Err Layout::Mount(std::vector<std::uint8_t> bytes) {
    // The fields are overwritten as the checks go on, so after a failed mount the earlier volume
    // is gone and the layout must not be used.
    image = std::move(bytes);
    dirty.clear();
    const auto fail = dos::ErrCode::GeneralFailure;
    if (image.size() < 512)
        return fail;
    const std::uint8_t* b = image.data();
    std::uint32_t bps = U16(b + 0x0B);
    spc = b[0x0D];
    reserved = U16(b + 0x0E);
    fats = b[0x10];
    rootEntries = U16(b + 0x11);
    // The 16-bit count is 0 on volumes that keep their sector count in the 32-bit field instead.
    totalSectors = U16(b + 0x13);
    if (totalSectors == 0)
        totalSectors = U32(b + 0x20);
    spf = U16(b + 0x16);
    // spc & (spc - 1) is 0 only for powers of two: 8 & 7 is 0, but 6 & 5 is 4. Root entries must
    // be a multiple of 16 because 16 entries of 32 bytes fill one sector.
    if (bps != 512 || spc == 0 || (spc & (spc - 1)) || spc > 128 || reserved == 0 || fats < 1 ||
        fats > 2 || rootEntries == 0 || rootEntries % 16 || spf == 0 || totalSectors == 0)
        return fail;
    // With 1 reserved sector, 2 FATs of 9 sectors, 224 root entries and 2880 sectors, the root
    // starts at sector 19 and takes 14, data starts at 33, and with one sector per cluster there
    // are 2847 clusters.
    firstRoot = reserved + fats * spf;
    rootSectors = rootEntries / 16;
    firstData = firstRoot + rootSectors;
    // The first test keeps the subtraction below from wrapping. The second guarantees that each
    // sector the volume claims is really in the image; a longer image is accepted.
    if (firstData >= totalSectors || std::uint64_t(totalSectors) * 512 > image.size())
        return fail;
    clusters = (totalSectors - firstData) / spc;
    if (clusters == 0 || clusters >= 4085)
        return fail; // not FAT12
    // The FAT must hold an entry for every cluster.
    if (std::uint64_t(spf) * 512 * 2 / 3 < clusters + 2)
        return fail;
    extendedBoot = b[0x26] == 0x29;
    nextFree = 2;
    ++generation;
    return dos::ErrCode::Ok;
}

// ---- FAT ----

std::uint32_t Layout::Fat(std::uint32_t c) const {
    // Two entries share three bytes. Cluster 4 starts at byte 6 and uses the low 12 bits of that
    // word; cluster 5 starts at byte 7 and uses the high 12 bits. The caller must keep c below
    // clusters + 2, which Mount has checked to fit in the FAT. Reading uses the first copy only.
    std::size_t at = std::size_t(reserved) * 512 + c * 3 / 2;
    std::uint32_t w = U16(&image[at]);
    return c & 1 ? w >> 4 : w & 0xFFF;
}

void Layout::SetFat(std::uint32_t c, std::uint32_t value) {
    for (std::uint32_t copy = 0; copy < fats; ++copy) {
        std::size_t at = std::size_t(reserved + copy * spf) * 512 + c * 3 / 2;
        std::uint32_t w = U16(&image[at]);
        // The word also holds four bits of the neighbouring entry, which must survive: for an odd
        // cluster the low four bits, for an even one the high four.
        w = c & 1 ? (w & 0x000F) | (value << 4) : (w & 0xF000) | (value & 0xFFF);
        image[at] = std::uint8_t(w);
        image[at + 1] = std::uint8_t(w >> 8);
        Touch(at, 2);
    }
}

bool Layout::Chain(std::uint32_t first, std::vector<std::uint32_t>& out) const {
    out.clear();
    // A first cluster of 0 means no data, so the chain is empty and sound.
    if (first == 0)
        return true;
    std::uint32_t c = first;
    while (true) {
        // Data clusters are numbered from 2 to clusters + 1. This also stops at a link of 0 (a
        // free cluster) and at 0xFF7, since Mount keeps clusters below 4085. On false, out holds
        // what was collected up to the bad link.
        if (c < 2 || c >= clusters + 2 || out.size() > clusters)
            return false; // out of range, or longer than the disk: a loop
        out.push_back(c);
        std::uint32_t next = Fat(c);
        if (next >= 0xFF8)
            return true;
        c = next;
    }
}

std::uint32_t Layout::FreeClusters() const {
    std::uint32_t n = 0;
    for (std::uint32_t c = 2; c < clusters + 2; ++c)
        if (Fat(c) == 0)
            ++n;
    return n;
}

std::uint32_t Layout::Allocate() {
    for (std::uint32_t i = 0; i < clusters; ++i) {
        // The search starts where the last one ended and wraps round: with 10 clusters and
        // nextFree 8 it tries 8, 9, 10, 11, then 2.
        std::uint32_t c = 2 + (nextFree - 2 + i) % clusters;
        if (Fat(c) == 0) {
            // Marking the cluster as the end of a chain takes it at once, so that a second call
            // cannot return it before the caller has linked it.
            SetFat(c, EndOfChain);
            nextFree = c + 1 >= clusters + 2 ? 2 : c + 1;
            return c;
        }
    }
    // 0 can stand for a full disk because no data cluster has that number.
    return 0;
}

void Layout::FreeChain(std::uint32_t first) {
    std::vector<std::uint32_t> chain;
    Chain(first, chain); // frees what is sound; never follows a bad link
    // The links are cleared only after the whole chain was collected, since a cleared entry no
    // longer tells what came next.
    for (std::uint32_t c : chain)
        SetFat(c, 0);
}

void Layout::Touch(std::uint64_t at, std::uint64_t count) {
    // With a count of 0 the last-byte sum below would point before the range.
    if (count == 0)
        return;
    // A change can span sectors: the FAT entry of cluster 341 lies at bytes 511 and 512 of its
    // FAT, so both sectors are marked.
    for (std::uint64_t s = at / 512; s <= (at + count - 1) / 512; ++s)
        dirty.insert(std::uint32_t(s));
}

// ---- directories ----

bool Layout::DirSlots(std::uint32_t dir, std::vector<std::uint64_t>& slots) const {
    slots.clear();
    if (dir == RootDir) {
        // The root is a fixed area outside the cluster chains. In either branch slot number i
        // stands for directory offset i * 32, which ReadDir, SlotOffset and AddEntry all rely on.
        for (std::uint32_t i = 0; i < rootEntries; ++i)
            slots.push_back(std::uint64_t(firstRoot) * 512 + i * 32);
        return true;
    }
    std::vector<std::uint32_t> chain;
    if (!Chain(dir, chain))
        return false;
    for (std::uint32_t c : chain)
        for (std::uint32_t i = 0; i < ClusterBytes() / 32; ++i)
            slots.push_back(ClusterOffset(c) + i * 32);
    return true;
}

std::uint64_t Layout::SlotOffset(std::uint32_t dir, std::uint32_t offset) const {
    if (dir == RootDir)
        return std::uint64_t(firstRoot) * 512 + offset;
    std::vector<std::uint32_t> chain;
    Chain(dir, chain);
    // With clusters of 1024 bytes, offset 1088 is 64 bytes into the chain's second cluster. An
    // offset past the chain gives 0.
    std::uint32_t index = offset / ClusterBytes();
    return index < chain.size() ? ClusterOffset(chain[index]) + offset % ClusterBytes() : 0;
}

std::uint8_t* Layout::Raw(std::uint32_t dir, const Entry& e) {
    // Writing through this pointer does not mark the sector dirty, and the pointer does not
    // survive another Mount.
    return &image[SlotOffset(dir, e.offset)];
}

// Walks the slots in order, gathering long-name pieces until the short entry they belong to. A
// broken or mismatched run of pieces does not fail the call; the entry then appears under its
// short name. Only a bad cluster chain returns false. labelSlot receives a byte offset in the
// image, or -1 when there is no label.
bool Layout::ReadDir(std::uint32_t dir, std::vector<Entry>& out, std::int64_t* labelSlot) {
    out.clear();
    if (labelSlot)
        *labelSlot = -1;
    std::vector<std::uint64_t> slots;
    if (!DirSlots(dir, slots))
        return false;
    std::u16string lfn;
    int lfnNext = 0;            // the sequence number expected next, 0 when none is running
    std::uint8_t lfnSum = 0;
    std::uint32_t lfnStart = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::uint8_t* r = &image[slots[i]];
        std::uint32_t offset = std::uint32_t(i * 32);
        // A zero first byte marks the end of the used slots, so what follows is not read.
        if (r[0] == 0x00)
            break;
        if (r[0] == 0xE5) {
            lfnNext = 0;
            continue;
        }
        // These four low attribute bits set together mark a long-name piece, not a file.
        if ((r[11] & 0x3F) == 0x0F) {
            int seq = r[0] & 0x1F;
            // The piece with the end of the name is stored first and carries 40h, so its number
            // tells how many pieces to expect: 42h means two, with room for 26 units.
            if (r[0] & 0x40) {
                lfn.assign(std::size_t(seq) * 13, u'\0');
                lfnNext = seq;
                lfnSum = r[13];
                lfnStart = offset;
            } else if (seq != lfnNext || r[13] != lfnSum) {
                // Pieces must count down without a gap and carry the same checksum; otherwise the
                // run is dropped.
                lfnNext = 0;
                continue;
            }
            // Without this a sequence number of 0 would give a negative piece index below.
            if (lfnNext == 0 || seq == 0) {
                lfnNext = 0;
                continue;
            }
            for (int k = 0; k < 13; ++k)
                lfn[std::size_t(seq - 1) * 13 + k] = char16_t(U16(r + LfnPos[k]));
            lfnNext = seq - 1;
            if (lfnNext == 0)
                lfnNext = -1; // complete: the short entry comes next
            continue;
        }
        Entry e;
        e.attr = r[11];
        e.offset = offset;
        e.lfnOffset = offset;
        e.shortName = ShortNameText(r);
        e.name = e.shortName;
        // The checksum ties the long name to this very short entry. If the short entry was
        // replaced by something that ignores long names, the sums will usually differ and the
        // stale long name is not used.
        if (lfnNext == -1 && ShortNameChecksum(r) == lfnSum) {
            std::u16string name = lfn;
            auto end = name.find(u'\0');
            if (end != std::u16string::npos)
                name.resize(end);
            if (!name.empty()) {
                e.name = Utf16ToUtf8(name);
                e.lfnOffset = lfnStart;
            }
        } else if (r[12] & 0x18) {
            // The lower-case flags: base (08h) and extension (10h) shown in lower case.
            auto dot = e.name.find('.');
            for (std::size_t k = 0; k < e.name.size(); ++k) {
                bool inExt = dot != std::string::npos && k > dot;
                // With only flag 08h set, "README.TXT" is shown as "readme.TXT".
                if ((inExt ? r[12] & 0x10 : r[12] & 0x08) && e.name[k] >= 'A' && e.name[k] <= 'Z')
                    e.name[k] = char(e.name[k] - 'A' + 'a');
            }
        }
        // A run of pieces belongs to one short entry, so it must not carry over to the next.
        lfnNext = 0;
        // Volume labels are not listed as files; only the first one in the root is reported.
        if (e.attr & 0x08 && !(e.attr & 0x10)) {
            if (labelSlot && dir == RootDir && *labelSlot < 0)
                *labelSlot = std::int64_t(slots[i]);
            continue;
        }
        // The date goes above the time of day, so that comparing two values as numbers compares
        // them in time.
        e.time = U16(r + 24) << 16 | U16(r + 22);
        e.size = U32(r + 28);
        e.cluster = U16(r + 26);
        out.push_back(std::move(e));
    }
    return true;
}

void Layout::RemoveEntry(std::uint32_t dir, const Entry& e) {
    // Marks the long-name pieces and the short entry as deleted. Each slot is looked up separately
    // because the run may cross into a cluster elsewhere on the disk. The entry's data clusters
    // are not freed here.
    for (std::uint32_t off = e.lfnOffset; off <= e.offset; off += 32) {
        std::uint64_t at = SlotOffset(dir, off);
        image[at] = 0xE5;
        Touch(at, 1);
    }
}

// Picks a short name, finds or makes room, and writes the long-name pieces followed by the short
// entry. The first 11 bytes of raw are ignored, and the rest is stored as given. A name that is
// already present is not refused but gets an alias, so the caller must rule out duplicates.
Err Layout::AddEntry(std::uint32_t dir, std::string_view name, const std::uint8_t raw[32],
                     Entry& out) {
    if (Err e = CheckFatName(name))
        return e;
    std::vector<Entry> existing;
    if (!ReadDir(dir, existing))
        return dos::ErrCode::GeneralFailure;
    std::uint8_t shortName[11];
    std::memset(shortName, ' ', 11);
    std::u16string units;
    Utf8ToUtf16(name, units);
    // A name that is 8.3 once upper-cased is its own short name while no other entry holds
    // it; long entries then keep the case of a name that is not upper case already.
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    bool ownShort = IsUpperShortName(upper);
    for (const Entry& x : existing)
        if (dos::EqualsNoCase(x.shortName, upper) || dos::EqualsNoCase(x.name, upper))
            ownShort = false;
    // "README" needs no long entry; "readme" takes README as its short name and keeps its case in
    // a long entry.
    bool needLfn = !ownShort || upper != name;
    if (ownShort) {
        auto dot = upper.find('.');
        // Without a dot, find gives npos and the whole name is copied. The lengths fit because
        // IsUpperShortName has allowed at most 8 and 3.
        std::memcpy(shortName, upper.data(), std::min(dot, upper.size()));
        if (dot != std::string::npos)
            std::memcpy(shortName + 8, upper.data() + dot + 1, upper.size() - dot - 1);
    } else {
        // The alias: the base's and extension's 8.3 characters upper-cased, '_' for others.
        std::string_view n = name;
        // Leading dots would otherwise leave an empty base: ".bashrc" becomes BASHRC~1, not an
        // extension.
        while (!n.empty() && n.front() == '.')
            n.remove_prefix(1);
        // The last dot divides the name, and earlier dots are dropped by pick: "a.b.txt" gives AB
        // and TXT.
        auto dot = n.rfind('.');
        std::string base, ext;
        auto pick = [](std::string_view part, std::string& to, std::size_t most) {
            for (std::size_t i = 0; i < part.size() && to.size() < most; ++i) {
                auto c = static_cast<unsigned char>(part[i]);
                if (c == ' ' || c == '.')
                    continue;
                if (c >= 0x80) {
                    // One '_' for a whole multi-byte character.
                    while (i + 1 < part.size() && (static_cast<unsigned char>(part[i + 1]) & 0xC0) == 0x80)
                        ++i;
                    to += '_';
                    continue;
                }
                char u = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : char(c);
                to += ShortChar(static_cast<unsigned char>(u)) ? u : '_';
            }
        };
        pick(dot == std::string_view::npos ? n : n.substr(0, dot), base, 8);
        if (dot != std::string_view::npos)
            pick(n.substr(dot + 1), ext, 3);
        // The base can end up empty when just spaces stand before the dot, as in " .a".
        if (base.empty())
            base = "_";
        std::memcpy(shortName + 8, ext.data(), ext.size());
        for (int k = 1;; ++k) {
            std::string tail = "~" + std::to_string(k);
            // The tail takes its room from the base: LONGFILE gives LONGFI~1, and with the tenth
            // number LONGF~10.
            std::string b = base.substr(0, 8 - tail.size()) + tail;
            std::uint8_t cand[11];
            std::memset(cand, ' ', 8);
            std::memcpy(cand, b.data(), b.size());
            std::memcpy(cand + 8, shortName + 8, 3);
            std::string text = ShortNameText(cand);
            bool taken = false;
            for (const Entry& x : existing)
                if (dos::EqualsNoCase(x.shortName, text))
                    taken = true;
            if (!taken) {
                std::memcpy(shortName, cand, 11);
                break;
            }
            if (k > 999999)
                return dos::ErrCode::AccessDenied;
        }
    }
    // Rounds up to pieces of 13 units: 13 units need one piece, 14 need two. The short entry needs
    // one slot more.
    int lfnCount = needLfn ? int((units.size() + 12) / 13) : 0;
    int need = lfnCount + 1;
    // Free slots in a row: deleted or unused.
    std::vector<std::uint64_t> slots;
    DirSlots(dir, slots);
    std::size_t start = 0;
    int run = 0;
    bool found = false;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        std::uint8_t first = image[slots[i]];
        // The first run that is long enough is taken. All slots must be adjacent in directory
        // order, because ReadDir drops a long name that is interrupted.
        if (first == 0x00 || first == 0xE5) {
            if (run == 0)
                start = i;
            if (++run == need) {
                found = true;
                break;
            }
        } else {
            run = 0;
        }
    }
    if (!found) {
        if (dir == RootDir)
            return dos::ErrCode::AccessDenied; // a full root
        // Grow by zeroed clusters until the entries fit.
        std::vector<std::uint32_t> chain;
        Chain(dir, chain);
        std::uint32_t perCluster = ClusterBytes() / 32;
        // Here run counts the free slots at the very end of the directory, so new clusters extend
        // that run and start stays valid. If there are none, the entries begin in the first new
        // slot.
        int have = run;
        std::size_t total = slots.size();
        if (have == 0)
            start = total;
        while (have < need) {
            std::uint32_t c = Allocate();
            if (c == 0)
                return dos::ErrCode::DiskFull;
            SetFat(chain.back(), c);
            chain.push_back(c);
            // Old contents of the cluster would be read as directory entries; zeros read as unused
            // slots and end the directory.
            std::memset(&image[ClusterOffset(c)], 0, ClusterBytes());
            Touch(ClusterOffset(c), ClusterBytes());
            have += int(perCluster);
        }
        // The list is built again so that it covers the slots of the new clusters.
        DirSlots(dir, slots);
    }
    std::uint8_t sum = ShortNameChecksum(shortName);
    for (int k = 0; k < lfnCount; ++k) {
        // The highest piece is written first and gets the 40h mark, the order ReadDir expects.
        int seq = lfnCount - k;
        std::uint8_t* r = &image[slots[start + std::size_t(k)]];
        std::memset(r, 0, 32);
        r[0] = std::uint8_t(seq | (k == 0 ? 0x40 : 0));
        r[11] = 0x0F;
        r[13] = sum;
        for (int p = 0; p < 13; ++p) {
            std::size_t idx = std::size_t(seq - 1) * 13 + std::size_t(p);
            // A name of 15 units fills 15 of 26 positions: the next gets a 0 and the last ten
            // 0xFFFF. A name of exactly 13 units has no terminator.
            char16_t u = idx < units.size() ? units[idx] : idx == units.size() ? u'\0' : u'\xFFFF';
            r[LfnPos[p]] = std::uint8_t(u);
            r[LfnPos[p] + 1] = std::uint8_t(u >> 8);
        }
        Touch(slots[start + std::size_t(k)], 32);
    }
    std::uint64_t at = slots[start + std::size_t(lfnCount)];
    std::memcpy(&image[at], raw, 32);
    // Must follow the copy of raw, whose own name bytes it replaces.
    std::memcpy(&image[at], shortName, 11);
    if (image[at] == 0xE5)
        image[at] = 0x05;
    Touch(at, 32);
    out = Entry{};
    out.name = std::string(name);
    out.shortName = ShortNameText(&image[at]);
    out.attr = raw[11];
    out.time = U16(raw + 24) << 16 | U16(raw + 22);
    out.size = U32(raw + 28);
    out.cluster = U16(raw + 26);
    // The offsets count from the start of the directory, not the image. Without long pieces both
    // are the same, so RemoveEntry then clears one slot.
    out.offset = std::uint32_t((start + std::size_t(lfnCount)) * 32);
    out.lfnOffset = std::uint32_t(start * 32);
    return dos::ErrCode::Ok;
}

} // namespace platform::fat
