// Temporary drive maps for tests.
#include "platform/dos/testing/scoped_drive_map.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace platform::dos {

namespace fs = std::filesystem;

// Builds a throwaway DOS drive setup under a new temporary directory and installs it as the
// process's file services until the object is destroyed. The constructor expands %T, makes the
// host directories, parses the map, and puts a fault injector over the new services; the
// destructor undoes this in reverse. The services that were installed before are kept and put
// back, so nested maps must be destroyed in the opposite order of their creation. TZ is
// process-wide state that changes for the same span. A failed constructor leaves no services, so
// Ok() has to be checked before Dos(), Faults() or Services() is used.
ScopedDriveMap::ScopedDriveMap(std::string_view map) {
    std::string tmpl = (fs::temp_directory_path() / "dosmapXXXXXX").string();
    // mkdtemp writes the chosen name over the X's in tmpl, so the string holds the real path only
    // after this call.
    if (!::mkdtemp(tmpl.data())) {
        error_ = "cannot make a temporary directory";
        return;
    }
    root_ = tmpl;
    // A TZ that was not set and one set to an empty string are different states, hence the flag
    // beside the saved text.
    if (const char* tz = std::getenv("TZ")) {
        hadTz_ = true;
        oldTz_ = tz;
    }
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    std::string text;
    for (std::size_t i = 0; i < map.size(); ++i) {
        // "C:=%T/c" becomes "C:=" + root_ + "/c"; the extra ++i steps over the 'T', and a '%'
        // without a 'T' after it is copied as it is.
        if (map.substr(i, 2) == "%T") {
            text += root_;
            ++i;
        } else {
            text += map[i];
        }
    }
    DriveMap parsed;
    if (!ParseDriveMap(text, root_, root_, parsed, error_)) {
        // Directories are made below; parse again once they exist.
    }
    // Make host directories that do not exist yet (not images).
    for (const auto& entry : {text}) {
        std::size_t pos = 0;
        while (pos <= entry.size()) {
            auto semi = entry.find(';', pos);
            std::string one = entry.substr(pos, semi == std::string::npos ? std::string::npos
                                                                          : semi - pos);
            auto close = one.find(']');
            // The search for '=' starts at the closing bracket, so an '=' inside the brackets is
            // not taken as the separator.
            auto eq = one.find('=', close == std::string::npos ? 0 : close);
            if (eq != std::string::npos) {
                std::string host = one.substr(eq + 1);
                bool capacity = one.find('[') != std::string::npos &&
                                (one.find("360") != std::string::npos ||
                                 one.find("720") != std::string::npos ||
                                 one.find("1200") != std::string::npos ||
                                 one.find("1440") != std::string::npos);
                bool imageName = host.size() > 4 && (host.substr(host.size() - 4) == ".img" ||
                                                     host.substr(host.size() - 4) == ".ima");
                bool image = capacity || imageName;
                // Only paths that begin with the temporary root are created; a map entry naming
                // another host path leaves the host alone.
                if (!image && host.rfind(root_, 0) == 0) {
                    std::error_code ec;
                    fs::create_directories(host, ec);
                }
            }
            if (semi == std::string::npos)
                break;
            pos = semi + 1;
        }
    }
    // The first parse may have left a message about directories that exist by now; only the second
    // parse decides.
    error_.clear();
    if (!ParseDriveMap(text, root_, root_, parsed, error_))
        return;
    DosOptions options;
    options.startDirectory = root_;
    options.programPath = root_ + "/program";
    options.labelsFile = root_ + "/labels";
    services_ = std::make_unique<DosServices>(std::move(parsed), options);
    // C: (or the first drive) current, every drive at its root.
    auto letters = services_->MappedDrives();
    for (char l : letters)
        services_->ChangeDirectory(std::string(1, l) + ":\\", false);
    char cur = 0;
    // C wins wherever it stands in the list; without it the first mapped letter is taken, and with
    // no drives the current drive is left as it was.
    for (char l : letters)
        if (l == 'C')
            cur = 'C';
    if (!cur && !letters.empty())
        cur = letters.front();
    if (cur)
        services_->SetCurrentDrive(cur);
    faults_ = std::make_unique<FaultInjector>(*services_);
    previous_ = InstallServices(faults_.get());
}

ScopedDriveMap::~ScopedDriveMap() {
    // faults_ exists only if the constructor got as far as installing it. It must be uninstalled
    // before it is destroyed, and it refers to *services_, so it goes first.
    if (faults_)
        InstallServices(previous_);
    faults_.reset();
    services_.reset();
    if (!root_.empty()) {
        std::error_code ec;
        // Give write permission back so read-only test files can be removed.
        for (auto it = fs::recursive_directory_iterator(root_, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // Changing permissions follows symbolic links, so a link is skipped to keep its
            // target, perhaps outside the tree, untouched.
            if (!it->is_symlink(ec))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(root_, ec);
    }
    if (hadTz_)
        ::setenv("TZ", oldTz_.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

std::string ScopedDriveMap::Host(std::string_view relative) const {
    return root_ + "/" + std::string(relative);
}

bool ScopedDriveMap::WriteHostFile(std::string_view relative, std::string_view content) const {
    fs::path p = Host(relative);
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary);
    out.write(content.data(), std::streamsize(content.size()));
    return bool(out);
}

bool ScopedDriveMap::MakeHostDir(std::string_view relative) const {
    std::error_code ec;
    fs::create_directories(Host(relative), ec);
    return !ec;
}

ScopedDriveMap* MakeAliasingMap(std::unique_ptr<ScopedDriveMap>& holder) {
    holder = std::make_unique<ScopedDriveMap>("C:=%T/c;D:=%T/c;E:=%T/c/sub");
    // The failed map is still returned, so that the caller can read Error().
    if (!holder->Ok())
        return holder.get();
    holder->MakeHostDir("c/sub");
    holder->WriteHostFile("c/README", "upper");
    holder->WriteHostFile("c/readme", "lower");
    std::error_code ec;
    // The target is relative and resolves from the link's own directory, so c/LINK leads to c/sub.
    fs::create_directory_symlink("sub", holder->Host("c/LINK"), ec);
    holder->Dos().RescanDrives();
    return holder.get();
}

} // namespace platform::dos
