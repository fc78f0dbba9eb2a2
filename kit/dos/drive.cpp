// Drive records and the kit's drive list.
#include "kit/dos/drive.h"

#include "kit/dos/dos_layer.h"

#include <algorithm>

namespace kit {

namespace dos = platform::dos;

namespace {

// owned keeps the records alive in order of creation, while view holds the same records sorted by
// letter. Each record is a separate heap object, so Drive pointers stay valid while either vector
// grows.
struct DriveList {
    std::vector<std::unique_ptr<Drive>> owned;
    std::vector<Drive*> view;
};

DriveList& List() {
    static DriveList list;
    return list;
}

std::unique_ptr<Drive> KitDriveFactory(char letter) { return std::make_unique<Drive>(letter); }

dos::FileServices* Dos() { return dos::HaveServices() ? &dos::Services() : nullptr; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

Drive* Find(char letter) {
    for (Drive* d : List().view)
        if (d->Letter() == letter)
            return d;
    return nullptr;
}

// Doesn't look for duplicates, so callers must first make sure that Find has no record for the
// letter. A factory that returns null adds nothing.
Drive* Add(char letter) {
    auto made = DriveFactory ? DriveFactory(letter) : KitDriveFactory(letter);
    if (!made)
        return nullptr;
    Drive* d = made.get();
    d->ReadRecord();
    auto& l = List();
    l.owned.push_back(std::move(made));
    // Inserting at the lower bound keeps view sorted: B added to A and C lands between them.
    auto at = std::lower_bound(l.view.begin(), l.view.end(), letter,
                               [](Drive* a, char b) { return a->Letter() < b; });
    l.view.insert(at, d);
    return d;
}

} // namespace

DriveFactoryFunction DriveFactory;

// The letter is stored in upper case because Find compares letters exactly.
Drive::Drive(char letter) : text{Upper(letter), ':'} {}
Drive::~Drive() = default;

// A volume label takes precedence over the device type, so a labelled floppy shows its label and
// not "Floppy disk".
std::string Drive::Caption() const {
    std::string c = text + "  ";
    if (!label.empty())
        return c + label;
    switch (deviceType) {
    case 5: return c + "Fixed disk";
    case 0:
    case 1:
    case 2:
    case 7: return c + "Floppy disk";
    default: return c;
    }
}

std::string Drive::CurrentDirectory() const {
    std::string dir;
    if (auto* s = Dos())
        s->CurrentDirectory(Letter(), dir);
    return dir;
}

// Takes a path with or without a drive: on C:, "WORK" is sent as "C:WORK", while "D:\WORK" is
// refused. The error is only returned, not stored as the last DOS error.
DosError Drive::ChangeDirectory(std::string_view path) {
    auto* s = Dos();
    if (!s)
        return dos::ErrCode::InvalidDrive;
    std::string p(path);
    if (p.size() < 2 || p[1] != ':')
        p = text + p;
    else if (Upper(p[0]) != Letter())
        return dos::ErrCode::InvalidDrive;
    if (p.size() > 3 && (p.back() == '\\' || p.back() == '/'))
        p.pop_back();
    return s->ChangeDirectory(p, false);
}

int Drive::ChangeState() const {
    auto* s = Dos();
    return s ? s->ChangeState(Letter()) : ChangeUnknown;
}

// False means either no change or a failed check; the record is read again only after a confirmed
// change.
bool Drive::RefreshIfChanged(int threshold) {
    auto* s = Dos();
    bool changed = false;
    if (!s || s->RefreshIfChanged(Letter(), threshold, changed) != 0)
        return false;
    if (changed)
        ReadRecord();
    return changed;
}

// Rounds down to whole kilobytes, so 2047 free bytes give 1. A failure gives -1, which keeps it
// distinct from a full disk's 0.
std::int64_t Drive::FreeKilobytes() const {
    auto* s = Dos();
    std::uint64_t total = 0, free = 0;
    if (!s || s->FreeSpace(Letter(), total, free) != 0)
        return -1;
    return std::int64_t(free / 1024);
}

DosError Drive::SetVolumeLabel(std::string_view newLabel) {
    auto* s = Dos();
    std::string up(newLabel);
    for (auto& c : up)
        c = Upper(c);
    DosError e = s ? s->SetLabel(Letter(), up) : dos::ErrCode::InvalidDrive;
    // The cached label follows the disk only when the call succeeded, so Caption keeps showing the
    // old one after a failure.
    if (e == 0)
        label = up;
    SetDosError(e);
    return e;
}

// Clears the stale mark before anything can fail, so a failed read isn't repeated on each lookup.
// When the status can't be read, the drive is marked absent and its old type and label stay.
void Drive::ReadRecord() {
    auto* s = Dos();
    flags &= std::uint16_t(~DriveStale);
    if (!s)
        return;
    dos::DriveStatus st;
    if (s->GetDriveStatus(Letter(), st) != 0) {
        absent = true;
        return;
    }
    absent = false;
    flags = st.flags;
    deviceType = st.deviceType;
    std::string l;
    label = s->GetLabel(Letter(), l) == 0 ? l.substr(0, 11) : std::string();
}

const std::vector<Drive*>& TheDriveList() { return List().view; }

// Drives no longer mapped are marked absent and not deleted, so pointers already handed out stay
// valid. One that is mapped again reuses its record, and ReadRecord clears the mark.
void RescanDrives() {
    auto* s = Dos();
    if (!s)
        return;
    s->RescanDrives();
    auto letters = s->MappedDrives();
    for (Drive* d : List().view)
        if (std::find(letters.begin(), letters.end(), d->Letter()) == letters.end())
            d->absent = true;
    for (char l : letters) {
        if (Drive* d = Find(l))
            d->ReadRecord();
        else
            Add(l);
    }
}

Drive* DriveRecordForLetter(char letter) {
    letter = Upper(letter);
    if (letter < 'A' || letter > 'Z')
        return nullptr;
    Drive* d = Find(letter);
    auto* s = Dos();
    if (!d) {
        // Asks for the status before adding, so looking up an unmapped letter creates no record.
        dos::DriveStatus st;
        if (!s || s->GetDriveStatus(letter, st) != 0)
            return nullptr;
        return Add(letter);
    }
    if (d->flags & DriveStale)
        d->ReadRecord();
    return d->absent ? nullptr : d;
}

// Works on the text alone: "D:\X" and the single character "d" both mean D:, while an empty or
// longer name without a colon means the current drive.
Drive* LookupDrive(std::string_view nameOrPath) {
    if (nameOrPath.size() >= 2 && nameOrPath[1] == ':')
        return DriveRecordForLetter(nameOrPath[0]);
    if (nameOrPath.size() == 1)
        return DriveRecordForLetter(nameOrPath[0]);
    auto* s = Dos();
    return s ? DriveRecordForLetter(s->CurrentDrive()) : nullptr;
}

// Normalizes first, so a relative path finds the drive it resolves to. The error is ignored
// because out holds usable text even then.
Drive* DriveForPath(std::string_view path) {
    std::string out;
    NormalizePath(path, 0, out);
    return out.size() >= 2 && out[1] == ':' ? DriveRecordForLetter(out[0]) : nullptr;
}

// A factory of the program's own must be set before this call, since the scan creates records
// straight away and existing ones aren't rebuilt.
void InitDosLayer() {
    if (!DriveFactory)
        DriveFactory = KitDriveFactory;
    RescanDrives();
}

// Destroys all records, so every Drive pointer obtained earlier is invalid afterwards. The view is
// emptied first so that it never points at destroyed records.
void DoneDosLayer() {
    auto& l = List();
    l.view.clear();
    l.owned.clear();
}

} // namespace kit
