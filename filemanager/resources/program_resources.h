// The builders of the file manager's named resources: menus and the status line, the splash
// and the dialogs of the global commands, and the "Icons" bundle (string list, fonts,
// pictures). Each stores what it makes through the resource writer.
#pragma once

#include "kit/core/resource_file.h"
#include "kit/core/string_list.h"

#include <memory>
#include <span>
#include <string>

namespace norp {

// "MainMenu", "StatusLine", "FileListMenu", "DirListMenu".
bool PutMenuResources(kit::ResourceWriter& writer, std::string& error);
// "SplashBox", "AboutBox", "AboutGvBox", "VideoInfoDlg", "DpmiInfoDlg", "RunDialog",
// "PropertiesDlg", and the kit's own dialogs when the kit offers their builders.
bool PutDialogResources(kit::ResourceWriter& writer, std::string& error);
// "TreeWindow", "DisplayPref", "SetVolLabelDlg".
bool PutWindowResources(kit::ResourceWriter& writer, std::string& error);
// "ExeDlg", "CustomViewerDlg", "AssocDlg" and "EditAssocDlg".
bool PutAssociationResources(kit::ResourceWriter& writer, std::string& error);
// "ColorsDlg", the palette dialog.
bool PutPaletteResources(kit::ResourceWriter& writer, std::string& error);
// "FormatDlg".
bool PutFormatResources(kit::ResourceWriter& writer, std::string& error);
// "Copy1FileDlg" and "CopyFilesDlg".
bool PutOperationResources(kit::ResourceWriter& writer, std::string& error);
// "CopyDirDlg", "CreateDirDlg", "RenameDirDlg", "RenameFileDlg", "SetAttrWhich".
bool PutTreeCommandResources(kit::ResourceWriter& writer, std::string& error);
// "SearchCriterea" and "SearchDialog", the file search.
bool PutSearchResources(kit::ResourceWriter& writer, std::string& error);
// "Icons": the string list as object 0, the pictures and the kit's fonts.
bool PutIconsBundle(kit::ResourceWriter& writer, std::unique_ptr<kit::StringList> strings,
                    const std::string& fontDirectory, std::string& error);

} // namespace norp
