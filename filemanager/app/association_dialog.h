// The classes of the association dialogs: the list box that shows one association a row, the
// "AssocDlg" dialog whose Add, Change and Delete buttons edit the list it shows, and the two
// validators of "EditAssocDlg" (an extension with its dot, a command that is not blank).
#pragma once

#include "kit/controls/list_viewer.h"
#include "kit/controls/validator.h"
#include "kit/dialogs/dialog.h"

#include <string>

namespace norp {

class AssociationList;

// One row: the extension lower-cased in exactly 13 characters (padded or cut), a blank, the
// command.
class AssociationListBox : public kit::ListBox {
public:
    using kit::ListBox::ListBox;
    std::string ItemText(std::int32_t index) const override;
};

class AssociationDialog : public kit::Dialog {
public:
    using kit::Dialog::Dialog;

    AssociationListBox* EntryList = nullptr;
    // What Add offers as the new association's extension (not stored).
    std::string DefaultExtension;

    void SetDefaultExtension(std::string_view extension);
    // Keeps Change and Delete enabled only while there is something to change; runs Add,
    // Change and Delete on the list shown and refreshes the list box after them.
    void HandleCommand(kit::Event& event) override;
    // The kit's transfer; a list given to the dialog sets Change and Delete at once.
    std::size_t TransferData(int mode, void* record) override;

    // The dialog's form, then the link to the list box.
    void Load(kit::Stream& stream) override;
    void Store(kit::Stream& stream) const override;

private:
    AssociationList* ShownList() const;
    void UpdateCommands();
    void RefreshList();
};

// Accepts a text that is not empty and starts with a dot; refused: message 11448.
class ExtensionValidator : public kit::Validator {
public:
    bool AcceptsText(std::string_view text) override;
    void ReportInvalid() override;
};

// Accepts a text that is not empty and fits the picture; refused: message 11449.
class NonBlankValidator : public kit::PictureValidator {
public:
    using kit::PictureValidator::PictureValidator;
    bool AcceptsText(std::string_view text) override;
    void ReportInvalid() override;
};

} // namespace norp
