/*
 * Decides key by key what the entry boxes of the ID editors accept, lays out their shared rows and
 * runs the kill-date calendar. A domain's settings become IdFieldRules, and the wired handlers ask
 * the owner for them as keys arrive and pass them to the pure key functions, where 0 cancels a
 * key. The handlers keep references to the owner and the controls, so both must outlive the
 * wiring. KillDatePanel takes its open state from its picture box's visibility. TimecodeBoxes
 * holds one edited text for all the boxes it wires, so focus or Set must load it before a box is
 * edited.
 */
#include "spotbase/id_fields.h"

#include <algorithm>

#include "core/dates.h"
#include "core/settings.h"
#include "core/text_utils.h"
#include "forms/forms_pictures.h"
#include "server_link/clip_attributes.h"
#include "server_link/clip_info_block.h"
#include "server_link/id_utilities.h"
#include "server_link/server_domain.h"
#include "station/station.h"
#include "vozavivav/vozavivav_store.h"
#include "text/utf8.h"

namespace qvx {

namespace {

// Takes the codes from Page Up to Down as one run; in the Windows key codes End, Home and the
// other arrows lie between them.
bool NavigationOrDelete(int key_code) {
    return (key_code >= platform::kKeyPageUp && key_code <= platform::kKeyDown) || key_code == platform::kKeyDelete;
}

// A key cancelled at key-down never reaches key-press, where a full box lets Backspace pass: it
// passes key-down too, in every domain, so that a full box can always be shortened.
bool ShortensTheBox(int key_code) { return key_code == platform::kKeyBack; }

}  // namespace

// Without a domain the defaults stand, no Unicode and an agency limit of 15, but the capitals
// setting is taken over either way.
IdFieldRules IdFieldRulesOf(const ServerDomain* domain, bool id_upper_case) {
    IdFieldRules rules;
    rules.upper_case = id_upper_case;
    if (domain) {
        rules.unicode = domain->Unicode;
        rules.agency_limit = domain->MaxAgencyLength;
    }
    return rules;
}

// Blanks at either end are not counted: "AB " has length 2, so a trailing blank uses up none of
// the limit.
int TrimmedLength(std::string_view text) { return static_cast<int>(CharCount(Trim(text))); }

// With a limit of 15, a letter typed after 14 characters passes and one typed after 15 becomes 0.
// Outside Unicode domains the arrows and Delete are let through before the length is looked at.
int AgencyKeyDown(const IdFieldRules& rules, std::string_view text, int key_code) {
    if (ShortensTheBox(key_code)) return key_code;
    if (!rules.unicode && NavigationOrDelete(key_code)) return key_code;
    return TrimmedLength(text) >= rules.agency_limit ? 0 : key_code;
}

// Checks the limit again on the character itself; Backspace has to be tested first, or a full box
// would refuse it here.
int AgencyKeyPress(const IdFieldRules& rules, std::string_view text, int key_ascii) {
    if (key_ascii == platform::kKeyBack) return key_ascii;
    if (TrimmedLength(text) >= rules.agency_limit) return 0;
    return rules.unicode ? key_ascii : FilterDescriptionKey(key_ascii);
}

// Needs no rules because the limit of five is the same on every domain: the fifth character
// passes, a sixth is refused.
int TypeKeyDown(std::string_view text, int key_code) {
    if (ShortensTheBox(key_code) || NavigationOrDelete(key_code)) return key_code;
    return TrimmedLength(text) >= kTypeLengthLimit ? 0 : key_code;
}

int TypeKeyPress(const IdFieldRules& rules, std::string_view text, int key_ascii) {
    if (key_ascii == platform::kKeyBack) return key_ascii;
    if (TrimmedLength(text) >= kTypeLengthLimit) return 0;
    return rules.unicode ? key_ascii : FilterDescriptionKey(key_ascii);
}

int IdKeyPress(const IdFieldRules& rules, int key_ascii) {
    // Only codes below 256 go through the capitals step. It comes before the filter, so the filter
    // judges the key as it will stand in the ID; Unicode domains skip the filter but still get the
    // capitals.
    const int key = key_ascii < 256 ? UpperCaseIDKey(key_ascii, rules.upper_case) : key_ascii;
    return rules.unicode ? key : FilterIDKey(key);
}

int DescriptionKeyPress(const IdFieldRules& rules, int key_ascii) {
    return rules.unicode ? key_ascii : FilterDescriptionKey(key_ascii);
}

// The one-byte count reaches 255, less nine bytes leaves 246; at two bytes for a UTF-16 unit that
// is 123.
int TextAttributeLimit(bool unicode) { return unicode ? 123 : 246; }

// --- Wiring -----------------------------------------------------------------------------------------

void WireIdField(IdFieldsOwner& owner, platform::TextBox& id, platform::CommandButton* ok) {
    if (ok) id.OnChange = [&id, ok] { ok->SetEnabled(!Trim(id.Text()).empty()); };
    // The owner must survive its own RunOk, since FieldRules is called on it right afterwards for
    // the same key.
    id.OnKeyPress = [&owner](int& key) {
        if (key == platform::kKeyReturn) owner.RunOk();
        key = IdKeyPress(owner.FieldRules(), key);
    };
}

void WireDescriptionField(IdFieldsOwner& owner, platform::TextBox& description) {
    description.OnKeyPress = [&owner](int& key) {
        if (key == platform::kKeyReturn) owner.RunOk();
        key = DescriptionKeyPress(owner.FieldRules(), key);
    };
}

// The rules are fetched at each event, so a window that changes its domain needs no new wiring:
// the next key meets the new limit and filter.
void WireAgencyField(IdFieldsOwner& owner, platform::ComboBox& agency) {
    agency.OnKeyDown = [&owner, &agency](int& key, int) { key = AgencyKeyDown(owner.FieldRules(), agency.Text(), key); };
    agency.OnKeyPress = [&owner, &agency](int& key) { key = AgencyKeyPress(owner.FieldRules(), agency.Text(), key); };
}

void WireTypeField(IdFieldsOwner& owner, platform::ComboBox& type) {
    type.OnKeyDown = [&type](int& key, int) { key = TypeKeyDown(type.Text(), key); };
    type.OnKeyPress = [&owner, &type](int& key) { key = TypeKeyPress(owner.FieldRules(), type.Text(), key); };
}

// Starts from the field's present font, so an empty name or a size of 0 in the settings keeps what
// the field has. Bold and italic have no such "unset" value and are always overwritten.
void ApplyEntryFont(const Settings& settings, platform::Control& field, bool combo) {
    const GeneralSettings& g = settings.general;
    platform::Font font = field.Font();
    if (!g.FontNames[3].empty()) font.name = g.FontNames[3];
    if (!combo && g.FontSizes[3] > 0) font.size = g.FontSizes[3];
    font.bold = g.FontBold[3];
    font.italic = g.FontItalic[3];
    field.SetFont(font);
}

// --- The shared rows --------------------------------------------------------------------------------

namespace {
constexpr int kCaptionHeight = 240;
constexpr int kBoxHeight = 315;
constexpr int kFieldLeft = 240;
// A caption and its box together take 555 twips: at top 600 the box starts at 840 and ends at
// 1155. A caption_width of 0 means as wide as the box.
void PlaceCaptioned(platform::Control& caption, platform::Control& box, int left, int top, int width, int caption_width = 0) {
    caption.Move(left, top, caption_width > 0 ? caption_width : width, kCaptionHeight);
    box.Move(left, top + kCaptionHeight, width, kBoxHeight);
}
}  // namespace

// C++ builds the members in the order the struct declares them, not in the order of this list, so
// moving a declaration changes the creation order and with it the tab order.
IdDescriptionControls::IdDescriptionControls(platform::Form& form)
    : lblLANGDESC(form, "lblLANGDESC"),
      txtDESC(form, "txtDESC"),
      lblLANGAG(form, "lblLANGAG"),
      cmbAG(form, "cmbAG"),
      lblLANGTYPE(form, "lblLANGTYPE"),
      cmbTYPE(form, "cmbTYPE") {}

void IdDescriptionControls::PlaceAgencyType(int top, int agency_width, int type_left, int type_width, int caption_width) {
    PlaceCaptioned(lblLANGAG, cmbAG, kFieldLeft, top, agency_width, caption_width);
    PlaceCaptioned(lblLANGTYPE, cmbTYPE, type_left, top, type_width, caption_width);
}

IdLongFieldControls::IdLongFieldControls(platform::Form& form)
    : lblLANGFIELD(form, "lblLANGFIELD", 1, 4),
      txtFIELD(form, "txtFIELD", 1, 4),
      lblLANGDEPARTMENT(form, "lblLANGDEPARTMENT"),
      txtDepartment(form, "txtDepartment"),
      lblLANGTITLE(form, "lblLANGTITLE"),
      txtTitle(form, "txtTitle") {}

void IdLongFieldControls::Place(int top, bool shown) {
    constexpr int kWidth = 3120, kColumn = 3360, kRow = 600;
    for (int n = 1; n <= 4; ++n) {
        // Fields 1 and 2 share the first row, 3 and 4 the second: n = 4 gives column 1, row 1, so
        // left 3600 and top + 600. The row step of 600 leaves 45 twips below each box.
        const int col = (n - 1) % 2, r = (n - 1) / 2;
        PlaceCaptioned(lblLANGFIELD(n), txtFIELD(n), kFieldLeft + col * kColumn, top + r * kRow, kWidth);
        lblLANGFIELD(n).SetVisible(shown);
        txtFIELD(n).SetVisible(shown);
    }
    PlaceCaptioned(lblLANGDEPARTMENT, txtDepartment, kFieldLeft, top + 2 * kRow, kWidth);
    PlaceCaptioned(lblLANGTITLE, txtTitle, kFieldLeft + kColumn, top + 2 * kRow, kWidth);
    for (platform::Control* c : std::initializer_list<platform::Control*>{&lblLANGDEPARTMENT, &txtDepartment, &lblLANGTITLE, &txtTitle})
        c->SetVisible(shown);
}

void ApplyEntryFonts(const Settings& settings, IdDescriptionControls& description, IdLongFieldControls& long_fields) {
    for (int n = 1; n <= 4; ++n) ApplyEntryFont(settings, long_fields.txtFIELD(n), false);
    ApplyEntryFont(settings, long_fields.txtDepartment, false);
    ApplyEntryFont(settings, long_fields.txtTitle, false);
    ApplyEntryFont(settings, description.cmbAG, true);
    ApplyEntryFont(settings, description.cmbTYPE, true);
}

// A null long_fields leaves department, title and user fields at their initial values.
ClipAttributes TypedClipTexts(const IdDescriptionControls& description, IdLongFieldControls* long_fields) {
    ClipAttributes texts;
    texts.description = std::string(Trim(description.txtDESC.Text()));
    texts.agency = std::string(Trim(description.cmbAG.Text()));
    texts.type = std::string(Trim(description.cmbTYPE.Text()));
    if (long_fields) {
        texts.department = std::string(Trim(long_fields->txtDepartment.Text()));
        texts.title = std::string(Trim(long_fields->txtTitle.Text()));
        // The controls count from 1 and the attribute array from 0, so txtFIELD(4) goes to
        // user_fields[3].
        for (int n = 1; n <= 4; ++n) texts.user_fields[n - 1] = std::string(Trim(long_fields->txtFIELD(n).Text()));
    }
    return texts;
}

IdTimeRow::IdTimeRow(platform::Form& form)
    : lblLANGSOM(form, "lblLANGSOM"),
      lblSOM(form, "lblSOM"),
      lblLANGEOM(form, "lblLANGEOM"),
      lblEOM(form, "lblEOM"),
      lblLANGDUR(form, "lblLANGDUR"),
      lblDUR(form, "lblDUR") {}

// The three columns start at 240, 2460 and 4680; the last ends at 6720, level with the second
// column of the long fields and with Cancel.
void IdTimeRow::Place(int top) {
    constexpr int kWidth = 2040, kStep = 2220;
    PlaceCaptioned(lblLANGSOM, lblSOM, kFieldLeft, top, kWidth);
    PlaceCaptioned(lblLANGEOM, lblEOM, kFieldLeft + kStep, top, kWidth);
    PlaceCaptioned(lblLANGDUR, lblDUR, kFieldLeft + 2 * kStep, top, kWidth);
}

// The bar and the caption are children of picREC, so picREC must stay declared before them in the
// struct. Its own place and size are not set here.
RecordNoticeBox::RecordNoticeBox(platform::Form& form)
    : picREC(form, "picREC"), proREC(picREC, "proREC"), lblREC(picREC, "lblREC") {
    picREC.SetVisible(false);
    picREC.SetBorderStyle(1);
    lblREC.Move(120, 60, 4200, 255);
}

void PlaceOkCancel(platform::CommandButton& ok, platform::CommandButton& cancel, int top) {
    ok.Move(4620, top, 1020, 390);
    cancel.Move(5700, top, 1020, 390);
}

void FillDomainLists(Station& station, int domain, platform::ComboBox& agency, platform::ComboBox& type) {
    // Emptied before the table is looked up, so that a domain without a table does not keep the
    // lists of the one shown before.
    agency.Clear();
    type.Clear();
    const VozavIvavTable* t = station.clip_store().store().Table(domain);
    if (!t) return;
    // Entries count from 1 and slot 0 is not read. The second bound guards against a count beyond
    // the array: with a count of 5 and four slots, only 1 to 3 are read. Blank entries are
    // skipped, the others added untrimmed.
    for (int n = 1; n <= t->AgencyCount && n < static_cast<int>(t->Agencies.size()); ++n)
        if (!Trim(t->Agencies[static_cast<size_t>(n)]).empty()) agency.AddItem(t->Agencies[static_cast<size_t>(n)]);
    for (int n = 1; n <= t->TypeCount && n < static_cast<int>(t->Types.size()); ++n)
        if (!Trim(t->Types[static_cast<size_t>(n)]).empty()) type.AddItem(t->Types[static_cast<size_t>(n)]);
}

// --- Kill date --------------------------------------------------------------------------------------

std::optional<platform::Date> KillDateOf(std::string_view text) {
    const std::string_view t = Trim(text);
    if (t.empty()) return std::nullopt;
    const std::optional<DateValue> v = ParseShortDate(t);
    if (!v) return std::nullopt;
    return DayOf(*v);
}

// Accept writes the label with this and Open reads it back through KillDateOf, so the two must
// keep to the same date format.
std::string KillDateText(const platform::Date& day) { return ShortDateText(DateValueOf(day)); }

void WireKillDateCalendar(platform::MonthView& calendar, std::function<void()> take, std::function<void()> close) {
    // Enter and Escape are the calendar's own: left to the window, Enter would press the window's
    // default button (Add ID's OK would save the ID with the kill date shown before).
    calendar.OnKeyDown = [take, close](int& key, int shift) {
        // Enter or Escape with a modifier key held is left to the calendar.
        if (shift != 0) return;
        if (key == platform::kKeyReturn) {
            key = 0;
            take();
        } else if (key == platform::kKeyEscape) {
            key = 0;
            close();
        }
    };
    // The day passed in is ignored: take reads the day from the calendar itself, so it relies on
    // the double click having already chosen it there.
    calendar.OnDateDblClick = [take](const platform::Date&) { take(); };
}

KillDatePanel::KillDatePanel(platform::Form& form, platform::Label& date_label, const std::string& ok,
                             const std::string& cancel)
    : picDATE(form, "picDATE"),
      dateED(picDATE, "dateED"),
      cmdDATEOK(picDATE, "cmdDATEOK"),
      cmdDATECAN(picDATE, "cmdDATECAN"),
      label_(date_label) {
    picDATE.SetVisible(false);
    picDATE.SetBorderStyle(1);
    dateED.Move(60, 60, 3360, 2460);
    cmdDATEOK.Move(60, 2580, 1620, 360);
    cmdDATECAN.Move(1800, 2580, 1620, 360);
    cmdDATEOK.SetCaption(ok);
    cmdDATECAN.SetCaption(cancel);
    // Place repeats this width and height as its own constants; change both together, with the
    // positions of the controls inside.
    picDATE.Move(0, 0, 3540, 3060);
    // Replaces any click handler the label had and captures this, so the panel must stay at its
    // address for as long as the label can be clicked.
    label_.OnClick = [this] { Open(); };
    WireKillDateCalendar(dateED, [this] { Accept(dateED.Value()); }, [this] { Close(); });
    cmdDATEOK.OnClick = [this] { Accept(dateED.Value()); };
    cmdDATECAN.OnClick = [this] { Close(); };
}

void KillDatePanel::Place(int left, int top, int client_height) {
    constexpr int kWidth = 3540, kHeight = 3060, kMargin = 60;
    // In a window 5000 high, a wished top of 3000 becomes 5000 - 3060 - 60 = 1880. In one 3000
    // high the result would be -120, so 0 is used and the panel's foot is cut off rather than its
    // head.
    top = std::max(0, std::min(top, client_height - kHeight - kMargin));
    picDATE.Move(left, top, kWidth, kHeight);
}

void KillDatePanel::Open() {
    // A blank or unreadable label leaves the calendar on the day it already has.
    if (const std::optional<platform::Date> day = KillDateOf(label_.Caption())) dateED.SetValue(*day);
    // Must run before the panel is shown, as IsOpen reads its visibility. Opening an open panel
    // again must not record the covered label, already hidden by then, as one that was not shown.
    if (covered_ && !IsOpen()) {
        covered_was_shown_ = covered_->Visible();
        covered_->SetVisible(false);
    }
    picDATE.SetVisible(true);
    picDATE.ZOrder(0);
    // Comes last because a hidden control cannot take the focus.
    dateED.SetFocus();
}

void KillDatePanel::Accept(const platform::Date& day) {
    label_.SetCaption(KillDateText(day));
    Close();
}

void KillDatePanel::Close() {
    // Tested before the panel is hidden, since IsOpen would be false afterwards; a Close on a
    // closed panel thus leaves the covered label alone.
    if (covered_ && IsOpen() && covered_was_shown_) covered_->SetVisible(true);
    picDATE.SetVisible(false);
}

// --- Time-code boxes --------------------------------------------------------------------------------

void TimecodeBoxes::Wire(platform::TextBox& box) {
    box.OnGotFocus = [this, &box] { edit_text_ = box.Text(); };
    // Delete raises no key-press, so the filter would never get to see it.
    box.OnKeyDown = [](int& key, int) {
        if (key == platform::kKeyDelete) key = 0;
    };
    box.OnKeyPress = [this, &box](int& key) {
        int16_t k = static_cast<int16_t>(key);
        int16_t caret = static_cast<int16_t>(box.SelStart());
        // OnChange puts back any text that differs from edit_text_, so the filter has to leave
        // there the same text it returns. The caret variable is used afterwards as the new
        // position.
        const std::string next =
            FilterTimecodeKey(standard_, box.Text(), k, caret, static_cast<int16_t>(box.SelLength()), edit_text_);
        // The box is given the filter's whole text; letting the key through as well would add the
        // typed character to it.
        key = 0;
        box.SetText(next);
        box.SetSelStart(caret);
    };
    box.OnChange = [this, &box] {
        // The comparison also ends the recursion: once the text is put back the two are equal, and
        // a further change event does nothing.
        if (box.Text() != edit_text_) box.SetText(edit_text_);
    };
}

void TimecodeBoxes::Wire(platform::ComboBox& box) {
    box.OnGotFocus = [this, &box] {
        edit_text_ = box.Text();
        // Drops the selection a combo makes on taking the focus, so the first key reaches the
        // filter with a caret and not with the whole text selected.
        box.SetSelLength(0);
    };
    box.OnKeyDown = [](int& key, int) {
        if (key == platform::kKeyDelete) key = 0;
    };
    box.OnKeyPress = [this, &box](int& key) {
        int16_t k = static_cast<int16_t>(key);
        int16_t caret = static_cast<int16_t>(box.SelStart());
        const std::string next =
            FilterTimecodeKey(standard_, box.Text(), k, caret, static_cast<int16_t>(box.SelLength()), edit_text_);
        key = 0;
        box.SetText(next);
        box.SetSelStart(caret);
    };
    box.OnChange = [this, &box] {
        // A text equal to a list entry becomes the edited text, however it got into the box;
        // without this a pick from the list would be undone like a paste.
        for (const platform::ListItem& item : box.Items())
            if (item.text == box.Text()) {
                edit_text_ = box.Text();
                return;
            }
        if (box.Text() != edit_text_) box.SetText(edit_text_);
    };
    box.OnClick = [this, &box] { edit_text_ = box.Text(); };
}

void TimecodeBoxes::Set(platform::TextBox& box, const std::string& text) {
    // Set before the box, or OnChange would find a difference and restore the previous text.
    edit_text_ = text;
    box.SetText(text);
}

void TimecodeBoxes::Set(platform::ComboBox& box, const std::string& text) {
    // The same order matters here, above all for a text that is not in the list.
    edit_text_ = text;
    box.SetText(text);
}

}  // namespace qvx
