// Reading and writing the configuration file.
#include "filemanager/app/config_file.h"

#include "filemanager/app/message_box.h"
#include "kit/core/history.h"
#include "kit/dos/dos_layer.h"
#include "kit/gfx/cp437_text.h"
#include "platform/dos/environment.h"
#include "platform/dos/file_services.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace norp {

namespace {

// Open and create modes of the file: read-only deny write, and create deny all.
constexpr std::uint16_t ReadMode = 0x3D20;
constexpr std::uint16_t CreateMode = 0x3C10;
// Prefix of the temporary file the new configuration is written to; four bytes give the
// temporary the permissions of an ordinary file, as it becomes the configuration itself.
constexpr std::string_view TempPrefix = "NORP";
// NormalizePath options for the NORP variable: whole path spelt as on disk, existence told.
constexpr unsigned NameOptions = 0x104;

// The file a save replaces: the configuration itself, or the file a link to one leads to
// (a configuration kept among other settings files and linked to). False when the name holds
// anything but a file (a directory, a FIFO, a socket, a device, a link to none of them).
bool WritableTarget(platform::dos::FileServices& services, const std::string& name,
                    std::string& target) {
    target = name;
    std::uint8_t attr = 0;
    const platform::dos::Err exists = services.GetAttributes(name, attr);
    if (exists == platform::dos::ErrCode::FileNotFound) return true; // made by the save
    if (exists != 0 || (attr & (platform::dos::Attr::Directory | platform::dos::Attr::Volume)))
        return false;
    // Special files and links that lead nowhere cannot be opened; a file can.
    platform::dos::File probe;
    if (services.Open(name, 0x20, platform::dos::Create::OpenExisting, 0, probe) != 0) return false;
    probe.Close();
    platform::dos::DriveStatus drive;
    std::string host, through;
    if (!name.empty() && services.GetDriveStatus(name[0], drive) == 0 &&
        drive.kind == platform::dos::DriveKind::Host && services.HostPathOf(name, host) == 0 &&
        services.DosPathOfHost(host, through) == 0)
        target = through;
    return true;
}

void ShowInvalid() {
    ShowMessage(MessageText::ById(ConfigText::Invalid), {}, 0x401);
}

} // namespace

void WriteConfig(kit::Stream& stream, ProgramSettings& settings, ConfigHost& host,
                 const AssociationPart& associations) {
    const std::string scheme = host.ColorScheme();
    DisplaySettings& display = settings.Display;
    display.VideoMode = host.VideoMode();
    const MouseSensitivity mouse = host.Mouse();
    display.MouseHorizontalSpeed = mouse.Horizontal;
    display.MouseVerticalSpeed = mouse.Vertical;
    display.MouseDoubleSpeedThreshold = mouse.DoubleSpeedThreshold;
    display.MouseAccelerationProfile = host.MouseAccelerationProfile();

    stream.Write(ConfigHeader.data(), ConfigHeader.size());
    StoreDisplaySettings(stream, display);
    StoreConfirmationFlags(stream, settings.Confirmations);
    StoreCustomViewerCommand(stream, settings.CustomViewerCommand);
    const StoredSystemColors colors = host.SystemColors();
    stream.Write(colors.data(), colors.size());
    stream.WriteString(scheme);
    associations.Store(stream);
}

ConfigReadResult ReadConfig(kit::Stream& stream, ProgramSettings& settings, ConfigHost& host,
                            AssociationPart& associations) {
    ConfigReadResult result;
    std::array<char, ConfigHeader.size()> header{};
    stream.Read(header.data(), header.size());
    if (!stream.Ok() || std::memcmp(header.data(), ConfigHeader.data(), header.size()) != 0) {
        ShowInvalid();
        stream.ClearError();
        stream.Error(kit::StreamError, 0);
        return result;
    }
    result.HeaderOk = true;

    std::uint32_t refused = 0;
    int bad = LoadDisplaySettings(stream, settings.Display, &refused);
    result.DisplayTaken = bad >= 0;
    result.BadFields += std::max(bad, 0);
    bad = LoadConfirmationFlags(stream, settings.Confirmations);
    result.ConfirmationsTaken = bad >= 0;
    result.BadFields += std::max(bad, 0);
    bad = LoadCustomViewerCommand(stream, settings.CustomViewerCommand);
    result.ViewerCommandTaken = bad == 0;
    result.BadFields += std::max(bad, 0);
    StoredSystemColors colors{};
    stream.Read(colors.data(), colors.size());
    // Past a damaged block the colours are no more to be trusted than the block was: the
    // system's own stay, and are what is written back at exit.
    const bool colorsSound = stream.Ok() && result.BadFields == 0;

    if (stream.Ok()) {
        const DisplaySettings& display = settings.Display;
        // A refused mouse value would put the default of 0 into the driver: leave it alone.
        if ((refused & DisplayField::MouseSensitivity) == 0)
            host.SetMouse({display.MouseHorizontalSpeed, display.MouseVerticalSpeed,
                           display.MouseDoubleSpeedThreshold});
        if ((refused & DisplayField::MouseAccelerationProfile) == 0 &&
            display.MouseAccelerationProfile != -1)
            host.SelectMouseAccelerationProfile(display.MouseAccelerationProfile);
        SetDateOrder(host, display.DateOrder);
        if (colorsSound) host.SetSystemColors(colors);
        result.Applied = true;

        const std::string scheme = stream.ReadString();
        if (colorsSound && stream.Ok() && !scheme.empty()) host.SetColorScheme(scheme);
        result.ColorsTaken = colorsSound && stream.Ok();
        if (stream.Ok()) result.AssociationsTaken = associations.Load(stream);
    }

    result.Damaged = !stream.Ok() || result.BadFields > 0;
    if (result.Damaged) ShowInvalid();
    return result;
}

void WriteDesktopPart(kit::Stream& stream, DesktopPart& desktop) {
    std::vector<const kit::Object*> windows = desktop.SaveableWindows();
    const std::size_t count = std::min<std::size_t>(windows.size(), 0xFFFF);
    stream.WriteU16(static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i)
        stream.WriteObject(windows[i]);
    const TrashPosition trash = desktop.TrashIconPosition();
    stream.WriteI16(trash.X);
    stream.WriteI16(trash.Y);
    kit::WriteHistoryList(stream);
}

DesktopReadResult ReadDesktopPart(kit::Stream& stream, DesktopPart& desktop, bool reportDamage) {
    DesktopReadResult result;
    if (!stream.Ok()) return result;
    auto finish = [&](bool damaged) {
        result.Damaged = damaged;
        if (damaged && reportDamage) ShowInvalid();
        return result;
    };

    std::uint16_t count = stream.ReadU16();
    if (!stream.Ok()) return finish(true);
    if (count == 0) return result;
    desktop.RestoringWindows();

    static constexpr std::array<std::uint16_t, 1> WindowTypes = {TreeWindowStreamType};
    do {
        std::unique_ptr<kit::Object> window = stream.ReadObject(WindowTypes);
        if (window && desktop.RestoreWindow(std::move(window))) result.WindowsRestored = true;
        --count;
    } while (count > 0 && stream.Ok());
    if (!stream.Ok()) return finish(true);

    TrashPosition trash;
    trash.X = stream.ReadI16();
    trash.Y = stream.ReadI16();
    if (!stream.Ok()) return finish(true);
    desktop.MoveTrashIcon(trash);

    const std::int64_t start = stream.GetPos();
    kit::ReadHistoryList(stream);
    if (!stream.Ok()) return finish(true);
    // The kit skips a block it refuses and keeps an empty history.
    const std::int64_t stored = stream.GetPos() - start - 2;
    if (stored > 0 && kit::TheHistory().Used() == 0) return finish(true);
    return result;
}

DesktopReadResult ReadDesktopPart(kit::Stream& stream, DesktopPart& desktop) {
    return ReadDesktopPart(stream, desktop, true);
}

ConfigFile::ConfigFile(std::string name, platform::dos::FileServices* services)
    : name_(std::move(name)), services_(services) {}

platform::dos::FileServices& ConfigFile::Services() {
    return services_ != nullptr ? *services_ : platform::dos::Services();
}

std::string ConfigFile::ResolveName() {
    const std::string value = kit::GetEnvironmentVar("NORP").value_or("");
    if (!value.empty() && platform::dos::HaveServices()) {
        // The variable may hold a DOS path or a host path ("/..." or "~/...").
        std::string dosPath, full;
        kit::DosError error =
            platform::dos::DosPathFromVariable(platform::dos::Services(), "NORP", dosPath);
        if (error == 0) error = kit::NormalizePath(dosPath, NameOptions, full);
        // A file not made yet (2) is a good name: it is created at shut-down.
        if ((error == 0 || error == 2) && !full.empty()) return full;
        // A host path that is there but outside every drive is told as such.
        const std::uint16_t text = error == platform::dos::ErrCode::InvalidDrive
                                       ? ConfigText::OnNoDrive
                                       : ConfigText::BadVariable;
        ShowMessage(MessageText::ById(text), {kit::Utf8ToCp437(value)}, 0x401);
    }
    return kit::ProgramDirectory() + kit::ProgramName() + ".CFG";
}

bool ConfigFile::OpenForReading() {
    reader_ = std::make_unique<kit::DosFileStream>(name_, ReadMode, kit::DefaultStreamBuffer,
                                                   &Services());
    if (reader_->Ok()) return true;
    reader_.reset();
    ShowMessage(MessageText::ById(ConfigText::Missing), {kit::Utf8ToCp437(name_)}, 0x401);
    return false;
}

ConfigReadResult ConfigFile::ReadSettings(ProgramSettings& settings, ConfigHost& host,
                                          AssociationPart& associations) {
    if (!reader_) return {};
    ConfigReadResult result = ReadConfig(*reader_, settings, host, associations);
    damageShown_ = !result.HeaderOk || result.Damaged;
    return result;
}

DesktopReadResult ConfigFile::ReadDesktop(DesktopPart& desktop) {
    if (!reader_) return {};
    DesktopReadResult result = ReadDesktopPart(*reader_, desktop, !damageShown_);
    damageShown_ = damageShown_ || result.Damaged;
    return result;
}

bool ConfigFile::Save(ProgramSettings& settings, ConfigHost& host,
                      const AssociationPart& associations, DesktopPart& desktop) {
    if (!startupComplete_) return false;
    // The old file must not be held open while it is replaced.
    CloseReading();
    platform::dos::FileServices& services = Services();

    std::string target;
    int status = kit::StreamOk;
    if (!WritableTarget(services, name_, target)) status = kit::StreamInitError;
    std::string directory, base, extension;
    kit::SplitPath(target, directory, base, extension);
    platform::dos::File created;
    std::string tempPath;
    if (status != kit::StreamOk) {
        // Nothing is touched.
    } else if (services.CreateTemp(kit::StripTrailingBackslash(directory), TempPrefix, created,
                                   tempPath) != 0) {
        status = kit::StreamInitError;
    } else {
        created.Close();
        {
            kit::DosFileStream out(tempPath, CreateMode, kit::DefaultStreamBuffer, &services);
            if (out.Ok()) {
                WriteConfig(out, settings, host, associations);
                WriteDesktopPart(out, desktop);
            }
            out.Close();
            status = out.Status;
        }
        if (status == kit::StreamOk && services.Replace(tempPath, target, false) != 0)
            status = kit::StreamError;
        if (status != kit::StreamOk) services.Erase(tempPath);
    }
    if (status == kit::StreamOk) return true;
    // Also where a scripted or unattended run leaves its traces.
    std::fprintf(stderr, "NORP: error %d writing the configuration file %s\n", status,
                 name_.c_str());
    ShowMessage(MessageText::ById(ConfigText::WriteError), {static_cast<std::int32_t>(status)},
                0x401);
    return false;
}

} // namespace norp
