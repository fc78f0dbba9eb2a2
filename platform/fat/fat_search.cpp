// Directory searches on the volume: the records of a directory's matching entries (and the
// root's label) taken at FindFirst and handed out by FindNext while the medium stays.
#include "platform/fat/fat_volume_internal.h"

#include "platform/dos/wildcard.h"
#include "platform/fat/volume_label.h"

#include <memory>

namespace platform::fat {

namespace {

// A snapshot of the matches, taken whole by FindFirst. Later changes to the directory do not alter
// it, and next is the index of the record FindNext hands out.
class FatSearch : public dos::SearchState {
public:
    std::uint64_t generation = 0;
    std::vector<dos::SearchRec> records;
    std::size_t next = 0;
};

// The low byte of word lists attributes an entry may have, the high byte those it must have. Only
// hidden, system, label and directory (0x1E) need permission; read-only and archive do not
// exclude. With word 0x0010, a directory 0x10 passes and a hidden one, 0x12, does not.
bool Admitted(std::uint8_t e, std::uint16_t word) {
    std::uint8_t a = std::uint8_t(word), r = std::uint8_t(word >> 8);
    return (e & 0x1E & ~(a | r)) == 0 && (e & r) == r;
}

} // namespace

Err FatVolume::FindFirst(const Parts& dirParts, std::string_view pattern, std::uint16_t word,
                         dos::Search& search, dos::SearchRec& rec) {
    search.Close();
    Found f;
    if (Err e = impl_->Walk(dirParts, f))
        return e == FileNotFound ? PathNotFound : e;
    if (!f.entry.IsDir())
        return PathNotFound;
    // Cluster 0 stands for the root here, so such a subdirectory would list the root's entries. A
    // directory whose cluster is already on its own path would send a recursive search round in
    // circles.
    if (!f.isRoot && (f.entry.cluster == 0 || f.OnPath(f.entry.cluster)))
        return GeneralFailure;
    Layout& L = impl_->layout;
    std::uint32_t dir = f.isRoot ? RootDir : f.entry.cluster;
    std::vector<Entry> entries;
    std::int64_t labelSlot = -1;
    if (!L.ReadDir(dir, entries, &labelSlot))
        return GeneralFailure;
    auto state = std::make_unique<FatSearch>();
    state->generation = L.generation;
    bool wild = dos::HasWildcards(pattern);
    std::uint8_t admit = std::uint8_t(word);
    // ReadDir leaves the label out of the entries, so its record is built here from the raw slot.
    if (dir == RootDir && (admit & 0x08) && labelSlot >= 0) {
        std::string label = DecodeVolumeLabel(&L.image[std::size_t(labelSlot)]);
        if (wild || dos::EqualsNoCase(label, pattern)) {
            dos::SearchRec r;
            r.attr = 0x08;
            const std::uint8_t* raw = &L.image[std::size_t(labelSlot)];
            r.time = std::uint32_t(raw[24] | raw[25] << 8) << 16 | std::uint32_t(raw[22] | raw[23] << 8);
            r.name = label;
            r.id = impl_->RootId();
            state->records.push_back(r);
        }
    }
    // A request for exactly 0x08 wants the label alone and skips the files.
    if (admit != 0x08) {
        for (const Entry& e : entries) {
            // Either name may match, so a file with a long name is also found by its alias. The
            // second test is skipped when both are the same.
            bool match = wild ? dos::MatchWildcard(pattern, e.name) ||
                                    (e.name != e.shortName && dos::MatchWildcard(pattern, e.shortName))
                              : dos::EqualsNoCase(e.name, pattern) ||
                                    dos::EqualsNoCase(e.shortName, pattern);
            if (!match || !Admitted(e.attr & 0x3F, word))
                continue;
            if (dir == RootDir && (e.name == "." || e.name == ".."))
                continue;
            dos::SearchRec r;
            r.attr = e.attr & 0x3F;
            r.time = e.time;
            r.size = e.IsDir() ? 0 : e.size;
            r.name = e.name;
            // The dot entries stand for other directories, so they get an empty identity.
            r.id = e.name == "." || e.name == ".." ? dos::HostId{} : impl_->IdOf(e, dir);
            state->records.push_back(r);
        }
    }
    search.directory = impl_->DosPath(dirParts);
    // search.state has not been set at this point, so a search without matches keeps no records.
    if (state->records.empty())
        return FileNotFound;
    rec = state->records[0];
    state->next = 1;
    search.state = std::move(state);
    return Ok;
}

Err FatVolume::FindNext(dos::Search& search, dos::SearchRec& rec) {
    // The cast also gives null for a search without a state or with one of another kind.
    auto* s = dynamic_cast<FatSearch*>(search.state.get());
    if (!s)
        return dos::ErrCode::NoMoreFiles;
    if (Err e = impl_->Ensure()) {
        search.Close();
        return e;
    }
    // The records describe the earlier mount; handing out more would mix two media in one listing.
    if (impl_->layout.generation != s->generation) {
        search.Close();
        return DiskChangeInvalid;
    }
    if (s->next >= s->records.size()) {
        search.Close();
        return dos::ErrCode::NoMoreFiles;
    }
    rec = s->records[s->next++];
    return Ok;
}

} // namespace platform::fat
