// The fields every ID editor shares (Add ID, Load ID, ID information, sub clip, and later the
// segment and gang ID dialogs): the ID, description, agency and type fields with their length
// limits and key filters by the window's server domain, the control groups the editors declare
// alike, the kill-date month panel, the time-code boxes, and the painted title bar
// (forms/title_bar.h) with its drag, exit image and activation picture.
//
// The key rules are pure functions (tests call them with a table of keys); the Wire* procedures
// put them on a window's controls, asking the window (IdFieldsOwner) for its domain's rules and
// for its OK, which Enter in the ID and description fields runs first.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/timecode.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "forms/title_bar.h"
#include "platform/calendar.h"
#include "platform/timer.h"

namespace qvx {

struct ClipAttributes;

class Station;
struct ServerDomain;
struct Settings;

// A type holds at most five characters on every domain.
inline constexpr int kTypeLengthLimit = 5;

// What a window's domain asks of its fields.
struct IdFieldRules {
    bool unicode = false;      // the domain's Unicode flag: no character filters
    int agency_limit = 15;     // the domain's agency length limit
    bool upper_case = false;   // ID_Upper_Case: a..z typed in an ID become capitals
};
// The rules of a domain (the defaults of an 8-byte domain when the window has none).
IdFieldRules IdFieldRulesOf(const ServerDomain* domain, bool id_upper_case);

// The key rules: each gives the key the field takes, or 0 when the key is refused. `text` is the
// field's text as it stands before the key.
int AgencyKeyDown(const IdFieldRules& rules, std::string_view text, int key_code);
int AgencyKeyPress(const IdFieldRules& rules, std::string_view text, int key_ascii);
int TypeKeyDown(std::string_view text, int key_code);
int TypeKeyPress(const IdFieldRules& rules, std::string_view text, int key_ascii);
// After Enter has run OK: capitals when asked, then the ID filter outside Unicode domains.
int IdKeyPress(const IdFieldRules& rules, int key_ascii);
int DescriptionKeyPress(const IdFieldRules& rules, int key_ascii);
// Characters of the trimmed text (what the limits count).
int TrimmedLength(std::string_view text);

// A text attribute goes as CF CC with a one-byte count of its wire bytes and the nine bytes of
// ID and number: at most 246 characters, 123 where the domain sends UTF-16.
int TextAttributeLimit(bool unicode);

// The window a field family serves.
class IdFieldsOwner {
public:
    virtual IdFieldRules FieldRules() const = 0;
    // The window's OK (Enter in the ID or description field runs it before the key's own rule).
    virtual void RunOk() = 0;

protected:
    ~IdFieldsOwner() = default;
};

// The ID field: Enter runs OK, then capitals and the ID filter. With `ok`, every change enables
// it exactly while the trimmed text is not empty.
void WireIdField(IdFieldsOwner& owner, platform::TextBox& id, platform::CommandButton* ok);
void WireDescriptionField(IdFieldsOwner& owner, platform::TextBox& description);
void WireAgencyField(IdFieldsOwner& owner, platform::ComboBox& agency);
void WireTypeField(IdFieldsOwner& owner, platform::ComboBox& type);
// The entry fonts of a window: font setting 3 (name, size, bold, italic) on text boxes and
// labels; name, bold and italic on the combos.
void ApplyEntryFont(const Settings& settings, platform::Control& field, bool combo);

// The agency and type lists of a domain as the clip store has gathered them, each entry that is
// not blank after trimming, in list order (the combos are emptied first).
void FillDomainLists(Station& station, int domain, platform::ComboBox& agency, platform::ComboBox& type);

// The control groups the ID editors (Add ID, ID information, Create Subclip, Add Gang ID(s))
// declare alike. A window declares each group where its controls stand in its creation order, so
// the group's controls keep their place in the window's tab order. Laid out in twips; a caption
// stands 240 high over its box.

// The description, agency and type rows: captions and fields, in this order.
struct IdDescriptionControls {
    explicit IdDescriptionControls(platform::Form& form);

    platform::Label lblLANGDESC;
    platform::TextBox txtDESC;
    platform::Label lblLANGAG;
    platform::ComboBox cmbAG;
    platform::Label lblLANGTYPE;
    platform::ComboBox cmbTYPE;

    // Agency at the field area's left, type at `type_left`; a caption as wide as its box unless
    // `caption_width` says otherwise.
    void PlaceAgencyType(int top, int agency_width, int type_left, int type_width, int caption_width = 0);
};

// The long layout's rows: user fields 1..4, department and title.
struct IdLongFieldControls {
    explicit IdLongFieldControls(platform::Form& form);

    platform::ControlArray<platform::Label> lblLANGFIELD;
    platform::ControlArray<platform::TextBox> txtFIELD;
    platform::Label lblLANGDEPARTMENT;
    platform::TextBox txtDepartment;
    platform::Label lblLANGTITLE;
    platform::TextBox txtTitle;

    // User fields 1..4 in two columns of two, department and title below them; shown only in the
    // long layout.
    void Place(int top, bool shown);
};

// Font setting 3 on the user fields, department, title, agency and type: one place gives the
// entry font, so that Add ID, ID information and Create Subclip stay in step.
void ApplyEntryFonts(const Settings& settings, IdDescriptionControls& description, IdLongFieldControls& long_fields);

// The texts typed in the groups, trimmed, as a new clip's attributes (description, agency, type,
// and with `long_fields` its department, title and user fields; the rest left as they start).
ClipAttributes TypedClipTexts(const IdDescriptionControls& description, IdLongFieldControls* long_fields);

// The Start TC, End TC and Duration row: three captioned labels across the field area.
struct IdTimeRow {
    explicit IdTimeRow(platform::Form& form);

    platform::Label lblLANGSOM;
    platform::Label lblSOM;
    platform::Label lblLANGEOM;
    platform::Label lblEOM;
    platform::Label lblLANGDUR;
    platform::Label lblDUR;

    void Place(int top);
};

// The record notice box of the record set-up windows (Add ID, Add Gang ID(s)): a bordered box,
// hidden until the servers take the ID, with its progress bar and its caption.
struct RecordNoticeBox {
    explicit RecordNoticeBox(platform::Form& form);

    platform::PictureBox picREC;
    platform::ProgressBar proREC;
    platform::Label lblREC;
};

// OK and Cancel at the field area's bottom right.
void PlaceOkCancel(platform::CommandButton& ok, platform::CommandButton& cancel, int top);

// A kill-date calendar open on a window holds the keyboard: the arrows and page keys move its
// day, Enter takes the day shown (as its OK does), Escape closes it (as its Cancel does), and a
// double click takes the day clicked. A single click chooses the day and leaves the keyboard on the
// calendar, so that the arrows go on from there. `take` and `close` are the panel's OK and Cancel.
void WireKillDateCalendar(platform::MonthView& calendar, std::function<void()> take, std::function<void()> close);

// The kill date's month panel: a click on the kill-date label opens it on the label's date, with
// the keyboard on the calendar (WireKillDateCalendar); OK or a double click puts the day in the
// label as the station's short date text; Cancel leaves the label as it was. A label the panel
// covers (Add ID's first user-field label) is hidden while it is open and shown again if it was
// shown.
class KillDatePanel {
public:
    KillDatePanel(platform::Form& form, platform::Label& date_label, const std::string& ok, const std::string& cancel);

    platform::PictureBox picDATE;
    platform::MonthView dateED;
    platform::CommandButton cmdDATEOK;
    platform::CommandButton cmdDATECAN;

    // Places the panel with its top left corner at (left, top), in twips, raised as far as it
    // takes to show it whole in a window `client_height` twips high (a compact window).
    void Place(int left, int top, int client_height);
    void CoverWhileOpen(platform::Label* label) { covered_ = label; }
    void Open();
    void Accept(const platform::Date& day);
    void Close();
    bool IsOpen() const { return picDATE.Visible(); }

private:
    platform::Label& label_;
    platform::Label* covered_ = nullptr;
    bool covered_was_shown_ = false;
};

// The kill date a label shows, as a day; nothing for a blank or unreadable text.
std::optional<platform::Date> KillDateOf(std::string_view text);
// The station's short date text of a day ("mm/dd/yyyy").
std::string KillDateText(const platform::Date& day);

// A time-code box edited only through the time-code filter: the focus takes its text as the one
// being edited, Delete is swallowed, each key goes through the filter at the caret, and any other
// change (a paste) is undone. A duration combo's list choice stands as picked.
class TimecodeBoxes {
public:
    explicit TimecodeBoxes(VideoStandard standard) : standard_(standard) {}
    void SetStandard(VideoStandard standard) { standard_ = standard; }
    void Wire(platform::TextBox& box);
    void Wire(platform::ComboBox& box);
    // Puts a text in a box from code, the edited text too.
    void Set(platform::TextBox& box, const std::string& text);
    void Set(platform::ComboBox& box, const std::string& text);
    const std::string& EditText() const { return edit_text_; }

private:
    VideoStandard standard_;
    std::string edit_text_{kEmptyTimecode};
};

// The painted title bar of an ID editor: a press on its title label gives the window the focus
// (the ID information window moves at once, the editors with a focus timer at its tick).
using IdEditorTitle = PaintedTitleBar;

}  // namespace qvx
