// frmGangAdd: "Add Gang ID(s)", the new clip ID of every recorder member of the gang with the
// record metadata they share. The rows propose the next IDs after the last creation (or the same
// IDs again after an abort); the fast-naming row "All" writes its base, "-" and the channel number
// into every recorder row. OK checks every member first (duplicates, blank IDs, record time left,
// the administrator's longest recording, a protect ID that would be the member's own), and only
// then stores the gang's time-code source and SOM and sets each member up on its server channel
// under request tag 3 (and its protect partner), filling the channel's record set-up tables that
// the record follow-up of the reply decoding applies. The dialog stays open while the servers
// work (its progress box runs from the replies) and closes when the first member's set-up is
// complete, on Cancel, or when another window becomes active; the rows typed so far are then
// offered again at the next opening.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "gang/gang_state.h"
#include "platform/timer.h"
#include "server_link/id_utilities.h"
#include "spotbase/id_fields.h"

namespace qvx {

class Station;
class GangControl;
struct AddIdMemory;
struct ServerDomain;

inline constexpr int kGangAddProgressMs = 60;
// RecordSetupProgress stops counting here: the bar is full, and a dialog left waiting for hours
// never wraps the count.
inline constexpr int kGangAddProgressCap = 101;

// The items of the TC Source list: their texts and codes (100 preset, 200 regenerated, a player
// channel 1..96).
struct GangSourceItem {
    std::string text;
    int code = 0;
};
std::vector<GangSourceItem> GangSourceItems(const GangState& gang, const std::array<std::string, kChannelCount>& labels);

// The ID a member's server keeps for a row's text, in the form its domain takes: on a domain of
// long IDs the text without its trailing blanks cut to the domain's ID length (32 characters at
// most, whole characters); elsewhere the 8-byte ID the row sends, read without its NULs and
// surrounding blanks. Two rows whose kept IDs agree would record into one clip.
std::string GangKeptId(std::string_view text, const ServerDomain* domain);

// The IDs the rows propose at an opening: nothing for a non-member; after a creation the next ID
// of each row's last one within the row's longest ID; after an abort (or at the first opening)
// the last IDs unchanged. `max_length(c)` is the longest ID of channel c's domain.
template <class MaxLength>
std::array<std::string, kChannelCount> ProposeGangIds(const GangState& gang, MaxLength max_length);

class frmGangAdd : public platform::Form {
public:
    frmGangAdd(Station& station, GangControl& gang);
    ~frmGangAdd() override;

    IdEditorTitle title;
    platform::TabStrip SSTab1{*this, "SSTab1", 3};
    platform::ControlArray<platform::Label> Label1{SSTab1, "Label1", 0, 2};
    platform::Label Label2{*this, "Label2"};
    platform::ControlArray<platform::Label> lblServer{SSTab1, "lblServer", 0, kMaxChannel};
    platform::ControlArray<platform::TextBox> txtID{SSTab1, "txtID", 0, kMaxChannel};
    platform::Label Label5{*this, "Label5"};
    IdDescriptionControls description{*this};
    platform::Label lblLANGED{*this, "lblLANGED"};
    platform::Label lblED{*this, "lblED"};
    platform::CheckBox chkOE{*this, "chkOE", "Check1"};
    platform::Image imgOE{*this, "imgOE"};
    platform::Label lblLANGOE{*this, "lblLANGOE"};
    platform::Label lblLANGDUR{*this, "lblLANGDUR"};
    platform::ComboBox cmbDur{*this, "cmbDur"};
    platform::Label lblLANGTC{*this, "lblLANGTC"};
    platform::ComboBox cmbTC{*this, "cmbTC", platform::ComboStyle::DropdownList};
    platform::Label lblLANGSOM{*this, "lblLANGSOM"};
    platform::ComboBox cmbSOM{*this, "cmbSOM"};
    platform::Label lblLANGPR{*this, "lblLANGPR"};
    platform::ComboBox cmbPR{*this, "cmbPR"};
    platform::ControlArray<platform::Label> lblSOM{*this, "lblSOM", 0, 3};
    IdLongFieldControls long_fields{*this};
    RecordNoticeBox notice{*this};
    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::CommandButton cmdCancel{*this, "cmdCancel"};
    KillDatePanel date;
    platform::Timer timeFirm;

    // Handlers (public so that tests drive them as the operator and the replies would).
    void cmdOK_Click();
    void cmdCancel_Click();
    void txtID_Change(int row);
    void cmbTC_Click();
    void ApplyOpenEnded();
    void imgOE_Click();
    void timeFirm_Timer();
    // The reply hooks: a member's server took its ID (the progress runs from 0), or the first
    // member's set-up is complete (the dialog closes).
    void StartProgress();
    // A member's server refused its ID: the progress stops, its notice hides, the arrow is back.
    void StopProgress();
    void Close();

    bool OpenEnded() const { return chkOE.Value() != 0; }
    int RecordSetupProgress() const { return progress_; }
    int RowsShown() const { return rows_shown_; }

private:
    class RowFields;
    void Form_Load();
    void Form_Unload();
    void Layout();
    void PlaceOverMainWindow(int width, int height);
    // The actual SOM (the SOM box less the pre-roll box), which lblSOM(3) shows and OK stores
    // as the gang's.
    Timecode ActualSom() const;
    void UpdateActualSom();
    void Warn(const std::string& text);
    int DomainNumber(int channel) const;
    const struct ServerDomain* DomainOfChannel(int channel) const;
    int MaxIdLength(int channel) const;
    AddIdMemory* memory();
    std::string LastDuration();
    std::string LastKillDate();
    // The duration the members record: the typed one, or "00:00:00;00" for an open-ended
    // recording (open ended on, or a zero duration) whatever the greyed field shows.
    std::string RecordedDuration() const;
    // The member's and its partner's set-up; false when a check refuses (its box was shown).
    bool CheckMembers();
    // No creation of another window waits for its answer on the channel; else the operator is
    // told and false.
    bool CreationIdle(int channel);
    void SetUp(int channel, const std::string& id_text, int main_domain, bool as_partner, int member);
    void StoreTables(int channel, int member);

    Station& st_;
    GangControl& gang_;
    TimecodeBoxes timecodes_;
    std::vector<std::unique_ptr<RowFields>> rows_;
    std::unique_ptr<RowFields> shared_fields_;   // description, agency and type: domain 1's rules
    std::vector<GangSourceItem> sources_;
    int rows_shown_ = kMaxChannel;
    int progress_ = 0;
    int icon_frame_ = 0;
    int box_depth_ = 0;
    bool completed_ = false;   // closed by a completed set-up: the typed rows are not kept
};

template <class MaxLength>
std::array<std::string, kChannelCount> ProposeGangIds(const GangState& gang, MaxLength max_length) {
    std::array<std::string, kChannelCount> ids;
    const bool created = !gang.GangLastIDs[0].empty();
    for (int c = 1; c <= kMaxChannel; ++c) {
        if (!gang.IsRecorder(c)) continue;
        const std::string& last = gang.GangLastIDs[static_cast<size_t>(c)];
        ids[static_cast<size_t>(c)] = created ? IncrementID(last, max_length(c)) : last;
    }
    return ids;
}

}  // namespace qvx
