// frmAddEvent, the event editor: one window, made once and then hidden and shown, in which an
// operator builds an automation event from its overall part (dates, active days, active state,
// description) and twelve device panels on the pages of tabDEVICE: server 1, 2, tape deck 1, 2,
// router 1..4, alarm, GPI, processing amplifier 1, 2. The "Overall Time" frame follows the start
// and duration boxes of the enabled panels; the "Enabled Devices" frame shows at a glance which
// panels take part.
//
// Every handler runs at once when code sets a list position or a box value, exactly as when the
// operator does it: the panel procedures and the loaders set positions and let the handlers fill
// the dependent lists. The editor's own writes to the audio faders are the exception: they are
// not operator moves, so they never send levels nor hold back the level requests.
//
// The window's controls keep the station's names, so a behaviour can be found by them; a family of
// sixteen per slot (sldAudio1..16, cmdAU1..16, lblAUDCH1..16, lblProc1..16) is reached through
// its accessor.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "core/timecode.h"
#include "editor/editor_rules.h"
#include "editor/event_commit.h"
#include "eventbase/event_csv.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "forms/title_bar.h"
#include "platform/timer.h"

namespace qvx {

class Station;
class ServerLink;
class ReplyDecoders;
class ServerReports;
class ClipStoreLink;
class StationRouterLists;
class ProcDownload;
class EventBaseEditing;

// What the editor drives of the station: the server channels (checks, level blocks and requests,
// domains, audio counts), the channels' readings (the aspect they record), the level replies
// asked for its slots, the clip store (agency and type lists) and the router label lists.
struct EditorParts {
    ServerLink& link;
    ReplyDecoders& decoders;
    ServerReports& reports;
    ClipStoreLink& clip_store;
    StationRouterLists& router_lists;
};

template <class T>
using EditorArray = platform::ControlArray<T>;

class frmAddEvent : public platform::Form {
public:
    frmAddEvent(Station& station, const EditorParts& parts);
    ~frmAddEvent() override;

    // --- Title bar -----------------------------------------------------------------------------
    PaintedTitleBar title{*this, TitlePress::MoveOnly};

    // --- Scheduling area -----------------------------------------------------------------------
    platform::Frame fr1{*this, "fr1"};
    platform::Frame fr2{fr1, "fr2"};
    platform::Label lblFROM{fr2, "lblFROM"};
    platform::DatePicker dateFROM{fr2, "dateFROM"};
    platform::Label lblTO{fr2, "lblTO"};
    platform::DatePicker dateTO{fr2, "dateTO"};
    platform::Frame fr3{fr1, "fr3"};
    platform::CheckBox chkSUN{fr3, "chkSUN"}, chkMON{fr3, "chkMON"}, chkTUE{fr3, "chkTUE"},
        chkWED{fr3, "chkWED"}, chkTHU{fr3, "chkTHU"}, chkFRI{fr3, "chkFRI"}, chkSAT{fr3, "chkSAT"};
    platform::Frame fr6{fr1, "fr6"};
    EditorArray<platform::CheckBox> chkACTIVE{*this, "chkACTIVE", 1, 4};
    platform::Frame fr4{fr1, "fr4"};
    platform::Label lblENDTIME{fr4, "lblENDTIME"};
    platform::Label lblST{fr4, "lblST"};
    platform::Label lblEND{fr4, "lblEND"};
    platform::Label lblDURATION{fr4, "lblDURATION"};
    platform::Label lblNEXTDAY{fr4, "lblNEXTDAY"};
    platform::Frame fr7{fr1, "fr7"};
    EditorArray<platform::Label> lblENSV{*this, "lblENSV", 1, 2};
    EditorArray<platform::Label> lblENVTR{*this, "lblENVTR", 1, 2};
    EditorArray<platform::Label> lblENRTR{*this, "lblENRTR", 1, 4};
    platform::Label lblENALARM{fr7, "lblENALARM"};
    platform::Label lblENGPI{fr7, "lblENGPI"};
    EditorArray<platform::Label> lblENPROC{*this, "lblENPROC", 1, 2};
    platform::Frame fr5{*this, "fr5"};
    platform::TextBox txtDESC{fr5, "txtDESC"};

    // --- Device area: twelve pages, panel n on page n - 1 ----------------------------------------
    platform::Frame fr8{*this, "fr8"};
    platform::TabStrip tabDEVICE{fr8, "tabDEVICE", 12};
    // Index 0 is the overall frame's; 1..12 the panels' "Time" frames.
    EditorArray<platform::Frame> fr12{*this, "fr12", 1, 12};
    EditorArray<platform::Label> lblSTTIME{*this, "lblSTTIME", 0, 12};
    EditorArray<platform::Label> lblDUR{*this, "lblDUR", 0, 12};

    // Server panels (slots 1, 2).
    EditorArray<platform::CommandButton> cmdSVENABLE{*this, "cmdSVENABLE", 1, 2};
    EditorArray<platform::TextBox> txtSVSTTIME{*this, "txtSVSTTIME", 1, 2};
    EditorArray<platform::ComboBox> cmbSVDUR{*this, "cmbSVDUR", 1, 2};
    EditorArray<platform::Label> lblSV{*this, "lblSV", 1, 2};
    EditorArray<platform::ComboBox> cmbSV{*this, "cmbSV", 1, 2};
    EditorArray<platform::TabStrip> tabSV{*this, "tabSV", 1, 2};
    EditorArray<platform::Frame> fr10{*this, "fr10", 1, 2};
    EditorArray<platform::TextBox> txtID{*this, "txtID", 1, 2};
    EditorArray<platform::Frame> fr11{*this, "fr11", 1, 2};
    EditorArray<platform::Label> lblSUN{*this, "lblSUN", 1, 2}, lblMON{*this, "lblMON", 1, 2},
        lblTUE{*this, "lblTUE", 1, 2}, lblWED{*this, "lblWED", 1, 2}, lblTHU{*this, "lblTHU", 1, 2},
        lblFRI{*this, "lblFRI", 1, 2}, lblSAT{*this, "lblSAT", 1, 2};
    EditorArray<platform::TextBox> txtIDSUN{*this, "txtIDSUN", 1, 2}, txtIDMON{*this, "txtIDMON", 1, 2},
        txtIDTUE{*this, "txtIDTUE", 1, 2}, txtIDWED{*this, "txtIDWED", 1, 2},
        txtIDTHU{*this, "txtIDTHU", 1, 2}, txtIDFRI{*this, "txtIDFRI", 1, 2},
        txtIDSAT{*this, "txtIDSAT", 1, 2};
    EditorArray<platform::Label> lblSVCMD{*this, "lblSVCMD", 1, 2};
    EditorArray<platform::ComboBox> cmbSVCMD{*this, "cmbSVCMD", 1, 2};
    EditorArray<platform::Frame> fr13{*this, "fr13", 1, 2};
    EditorArray<platform::TextBox> txtIDDESC{*this, "txtIDDESC", 1, 2};
    EditorArray<platform::Frame> fr14{*this, "fr14", 1, 2};
    EditorArray<platform::Label> lblAGENCY{*this, "lblAGENCY", 1, 2};
    EditorArray<platform::ComboBox> cmbAGENCY{*this, "cmbAGENCY", 1, 2};
    EditorArray<platform::Label> lblTYPE{*this, "lblTYPE", 1, 2};
    EditorArray<platform::ComboBox> cmbTYPE{*this, "cmbTYPE", 1, 2};
    EditorArray<platform::Label> lblEXPIRE{*this, "lblEXPIRE", 1, 2};
    EditorArray<platform::TextBox> txtEXDAYS{*this, "txtEXDAYS", 1, 2};
    EditorArray<platform::Label> lblDAYS{*this, "lblDAYS", 1, 2};
    EditorArray<platform::CheckBox> chkINC{*this, "chkINC", 1, 2}, chkOVER{*this, "chkOVER", 1, 2};
    EditorArray<platform::CheckBox> chk43{*this, "chk43", 1, 2}, chk169{*this, "chk169", 1, 2};
    EditorArray<platform::Label> lblTimeCodeType{*this, "lblTimeCodeType", 1, 2};
    EditorArray<platform::ComboBox> cmbTimeCodeType{*this, "cmbTimeCodeType", 1, 2};
    EditorArray<platform::Label> lblPresetTimeCode{*this, "lblPresetTimeCode", 1, 2};
    EditorArray<platform::TextBox> txtPresetTimeCode{*this, "txtPresetTimeCode", 1, 2};
    EditorArray<platform::Label> lblAudIn{*this, "lblAudIn", 1, 2};
    EditorArray<platform::CheckBox> chkONLINE{*this, "chkONLINE", 1, 2}, chkOFFLINE{*this, "chkOFFLINE", 1, 2};
    // sldAudio<k>(slot), cmdAU<k>(slot), lblAUDCH<k>(slot), k = 1..16.
    platform::Slider& sldAudio(int k, int slot);
    platform::CommandButton& cmdAU(int k, int slot);
    platform::Label& lblAUDCH(int k, int slot);

    // Tape-deck panels (slots 1, 2).
    EditorArray<platform::CommandButton> cmdVTRENABLE{*this, "cmdVTRENABLE", 1, 2};
    EditorArray<platform::TextBox> txtVTRSTTIME{*this, "txtVTRSTTIME", 1, 2};
    EditorArray<platform::ComboBox> cmbVTRDUR{*this, "cmbVTRDUR", 1, 2};
    EditorArray<platform::Frame> fr16{*this, "fr16", 1, 2};
    EditorArray<platform::ComboBox> cmbVTR{*this, "cmbVTR", 1, 2};
    EditorArray<platform::Frame> fr17{*this, "fr17", 1, 2};
    EditorArray<platform::Label> lblVTRSTCMD{*this, "lblVTRSTCMD", 1, 2};
    EditorArray<platform::ComboBox> cmbVTRSTCMD{*this, "cmbVTRSTCMD", 1, 2};
    EditorArray<platform::Label> lblVTRSTTC{*this, "lblVTRSTTC", 1, 2};
    EditorArray<platform::TextBox> txtVTRSTTC{*this, "txtVTRSTTC", 1, 2};
    EditorArray<platform::Frame> fr18{*this, "fr18", 1, 2};
    EditorArray<platform::Label> lblVTRENDCMD{*this, "lblVTRENDCMD", 1, 2};
    EditorArray<platform::ComboBox> cmbVTRENDCMD{*this, "cmbVTRENDCMD", 1, 2};
    EditorArray<platform::Label> lblVTRENDTC{*this, "lblVTRENDTC", 1, 2};
    EditorArray<platform::TextBox> txtVTRENDTC{*this, "txtVTRENDTC", 1, 2};

    // Router panels (slots 1..4).
    EditorArray<platform::CommandButton> cmdRTRENABLE{*this, "cmdRTRENABLE", 1, 4};
    EditorArray<platform::TextBox> txtRTRSTTIME{*this, "txtRTRSTTIME", 1, 4};
    EditorArray<platform::ComboBox> cmbRTRDUR{*this, "cmbRTRDUR", 1, 4};
    EditorArray<platform::Frame> fr20{*this, "fr20", 1, 4};
    EditorArray<platform::ComboBox> cmbRTR{*this, "cmbRTR", 1, 4};
    EditorArray<platform::Frame> fr21{*this, "fr21", 1, 4};
    EditorArray<platform::ImageCombo> imgcmbSRC{*this, "imgcmbSRC", 1, 4};
    EditorArray<platform::Frame> fr22{*this, "fr22", 1, 4};
    EditorArray<platform::ImageCombo> imgcmbDES{*this, "imgcmbDES", 1, 4};

    // Alarm panel.
    platform::CommandButton cmdALARMENABLE{*this, "cmdALARMENABLE"};
    platform::TextBox txtALARMSTTIME{*this, "txtALARMSTTIME"};
    platform::ComboBox cmbALARMDUR{*this, "cmbALARMDUR"};
    EditorArray<platform::Frame> fr24{*this, "fr24", 1, 2};
    EditorArray<platform::Frame> fr25{*this, "fr25", 1, 2};
    platform::ComboBox cmbSTALARM{*this, "cmbSTALARM", platform::ComboStyle::DropdownList};
    platform::TextBox txtSTALARM{*this, "txtSTALARM"};
    platform::ComboBox cmbENDALARM{*this, "cmbENDALARM", platform::ComboStyle::DropdownList};
    platform::TextBox txtENDALARM{*this, "txtENDALARM"};

    // GPI panel.
    platform::CommandButton cmdGPIENABLE{*this, "cmdGPIENABLE"};
    platform::TextBox txtGPISTTIME{*this, "txtGPISTTIME"};
    platform::ComboBox cmbGPIDUR{*this, "cmbGPIDUR"};
    platform::Frame frGPI1{*this, "frGPI1"}, frGPI2{*this, "frGPI2"}, frGPI3{*this, "frGPI3"};
    platform::ComboBox cmbGPI{*this, "cmbGPI", platform::ComboStyle::DropdownList};
    platform::ComboBox cmbGPIST{*this, "cmbGPIST", platform::ComboStyle::DropdownList};
    platform::ComboBox cmbGPIEND{*this, "cmbGPIEND", platform::ComboStyle::DropdownList};

    // Processing-amplifier panels (slots 1, 2).
    EditorArray<platform::CommandButton> cmdPROCENABLE{*this, "cmdPROCENABLE", 1, 2};
    EditorArray<platform::TextBox> txtPROCSTTIME{*this, "txtPROCSTTIME", 1, 2};
    EditorArray<platform::ComboBox> cmbPROCDUR{*this, "cmbPROCDUR", 1, 2};
    EditorArray<platform::Frame> fr26{*this, "fr26", 1, 2};
    EditorArray<platform::ComboBox> cmbPROC{*this, "cmbPROC", 1, 2};
    EditorArray<platform::CheckBox> chkProcDef{*this, "chkProcDef", 1, 2}, chkProcSB{*this, "chkProcSB", 1, 2};
    EditorArray<platform::TabStrip> tabPROC{*this, "tabPROC", 1, 2};
    EditorArray<platform::CheckBox> chkProcLock{*this, "chkProcLock", 1, 2}, chkProcRes{*this, "chkProcRes", 1, 2},
        chkProcGimme{*this, "chkProcGimme", 1, 2};
    EditorArray<platform::CommandButton> cmdProcGet{*this, "cmdProcGet", 1, 2}, cmdProcLoad{*this, "cmdProcLoad", 1, 2};
    EditorArray<platform::ProgressBar> pgProc{*this, "pgProc", 1, 2};
    EditorArray<platform::Frame> frPreset{*this, "frPreset", 1, 2};
    EditorArray<platform::ComboBox> cmbPreset{*this, "cmbPreset", 1, 2};
    EditorArray<platform::Frame> frProc1{*this, "frProc1", 1, 2}, frProc2{*this, "frProc2", 1, 2},
        frProc3{*this, "frProc3", 1, 2}, frProc4{*this, "frProc4", 1, 2};
    EditorArray<platform::Label> lblProcVidIn{*this, "lblProcVidIn", 1, 2}, lblProcNR{*this, "lblProcNR", 1, 2},
        lblProcDD{*this, "lblProcDD", 1, 2}, lblProcAGC{*this, "lblProcAGC", 1, 2},
        lblProcLuma{*this, "lblProcLuma", 1, 2}, lblProcBlack{*this, "lblProcBlack", 1, 2},
        lblProcChroma{*this, "lblProcChroma", 1, 2}, lblProcHue{*this, "lblProcHue", 1, 2},
        lblProcA1SRC{*this, "lblProcA1SRC", 1, 2}, lblProcA2SRC{*this, "lblProcA2SRC", 1, 2},
        lblProcA1DLY{*this, "lblProcA1DLY", 1, 2}, lblProcA2DLY{*this, "lblProcA2DLY", 1, 2},
        lblProcAudGain1R{*this, "lblProcAudGain1R", 1, 2}, lblProcAudGain1L{*this, "lblProcAudGain1L", 1, 2},
        lblProcAudGain2R{*this, "lblProcAudGain2R", 1, 2}, lblProcAudGain2L{*this, "lblProcAudGain2L", 1, 2};
    // lblProc<k>(slot), k = 1..16: the captions beside the settings.
    platform::Label& lblProc(int k, int slot);

    // --- Commit and cancel ---------------------------------------------------------------------
    EditorArray<platform::CommandButton> cmdOK{*this, "cmdOK", 0, 1};
    platform::CommandButton cmdCANCEL{*this, "cmdCANCEL"};

    // --- Timers --------------------------------------------------------------------------------
    platform::Timer timeCLOSE;
    platform::Timer timeFADREQ;
    std::array<std::unique_ptr<platform::Timer>, 3> timeFaders;   // slots 1, 2

    // --- The slots taking part in the event (-1/0 in the station's terms) ------------------------
    std::array<bool, 3> ServerSlotEnabled{};
    std::array<bool, 3> VtrSlotEnabled{};
    std::array<bool, 5> RouterSlotEnabled{};
    bool AlarmSlotEnabled = false;
    bool GpiSlotEnabled = false;
    std::array<bool, 3> ProcSlotEnabled{};
    // The last accepted text of the time-code box being edited.
    std::string TimecodeEditText{kEmptyTimecode};
    // EventProcSettings: the settings of processing-amplifier slots 1, 2, filled when an event is
    // loaded and by a settings download, stored with an amplifier slot.
    std::array<EventProcRow, 3> EventProcSettings{};

    // --- Public procedures -----------------------------------------------------------------------
    void FONT_SET();
    void LOAD_LANGUAGE();
    void FORM_PREP();
    void OVERALLTIME();
    // Shows the event in the EventTable's working copy (element 0) in every control, in the
    // order the controls' own handlers need: a device list before the stored value lands.
    void LOAD_DATA();
    // Shows a CSV row handed to the editor as a new One Time event: a Record on server slot 1
    // and, when the row names a router, a take on router slot 1.
    void LOAD_CSV(const EventCsvRow& row);
    // The settings of proc slot 1..2 (EventProcSettings) as the texts of the slot's value labels.
    void PROC_PRINT(int slot);

    // --- Panel procedures ------------------------------------------------------------------------
    void SV_DISABLE(int slot);
    void SV_ENABLE(int slot);
    void VTR_DISABLE(int slot);
    void VTR_ENABLE(int slot);
    void RTR_DISABLE(int slot);
    void RTR_ENABLE(int slot);
    void ALARM_DISABLE();
    void ALARM_ENABLE();
    void GPI_DISABLE();
    void GPI_ENABLE();
    void PROC_DISABLE(int slot);
    void PROC_ENABLE(int slot);

    // --- Events ----------------------------------------------------------------------------------
    void Form_Load();
    void Form_Activate();
    void Form_Deactivate();
    void cmdSVENABLE_Click(int slot);
    void cmdVTRENABLE_Click(int slot);
    void cmdRTRENABLE_Click(int slot);
    void cmdPROCENABLE_Click(int slot);
    void cmdALARMENABLE_Click();
    void cmdGPIENABLE_Click();
    void cmdCANCEL_Click();
    // Insert Event (0) and Add Event / Update Event (1): check, assemble and store the event.
    void cmdOK_Click(int index);
    void timeCLOSE_Timer();
    void cmbSV_Click(int slot);
    void cmbSVCMD_Click(int slot);
    void cmbTimeCodeType_Click(int slot);
    void cmbVTR_Click(int slot);
    void cmbVTRCMD_Click(platform::ComboBox& command, platform::TextBox& timecode);
    void cmbRTR_Click(int slot);
    void cmbPROC_Click(int slot);
    void chkProcDef_MouseUp(int slot);
    void chkProcSB_MouseUp(int slot);
    void cmbGPI_Click();
    void chkACTIVE_Click(int box);
    void cmdAU_Click(int k, int slot);
    void sldAudio_Moved(int slot);
    void timeFaders_Timer(int slot);
    void timeFADREQ_Timer();
    void cmdProcGet_Click(int slot);
    // Make Adjustments: the processing-amplifier panel opens on the slot's unit.
    void cmdProcLoad_Click(int slot);
    // One step of the slot's settings download (its timer's tick).
    void timePROC_Timer(int slot);
    // The slot's settings download, while one runs (nullptr before the first).
    ProcDownload* SettingsDownload(int slot) const;
    // Another event (or the new-event defaults) is shown: the slots' downloads stop, and what is
    // still on its way from the units no longer reaches the slots' settings.
    void EndProcDownloads();

    // The level reply asked for a slot (tag 2 or 3) puts its levels on the slot's faders.
    void ShowReportedLevels(int slot);
    // The fader levels the slot's channel would be sent now (tests and the level send).
    std::array<int, 17> FaderValues(int slot);

    // --- The event the editor shows ----------------------------------------------------------------
    // Loading a stored event binds the editor to it (its index and identity in the EventTable):
    // Update Event then writes over that event and no other. A new event, a CSV row and Insert
    // Event are unbound and store as new events. The new-event defaults unbind. Binding shows the
    // title and button "Update Event" and the Insert Event button.
    void BindEvent(int index);
    int BoundIndex() const { return bound_index_; }
    // The shown content becomes a new event (Add chosen while a stored event is open): the
    // title and button read "Add Event", Insert Event goes, and the stored event stays as it is.
    void ShowAsNewEvent();
    // What the operator changed since the editor last showed the new-event defaults, a stored
    // event or a CSV row; the faders of an on-line slot follow the channel and count as no change.
    bool HoldsUnsavedChanges();
    // What the commit reads of the controls.
    EventInput ReadEventInput();

    // How many settings downloads were asked for the slot (Download Current Settings, or "Use
    // Settings Below" on a processing amplifier).
    int ProcDownloadsStarted(int slot) const;

private:
    void BuildControls();
    void LayoutWindow();
    void LayoutServerPanel(int s);
    void LayoutVtrPanel(int s);
    void LayoutRouterPanel(int s);
    void LayoutAlarmPanel();
    void LayoutGpiPanel();
    void LayoutProcPanel(int s);
    void PlaceTimeFrame(int panel, platform::TextBox& start, platform::ComboBox& duration,
                        platform::CommandButton& enable);
    void WireEvents();
    void WireTimecodeBox(platform::TextBox& box, bool overall);
    void WireDurationBox(platform::ComboBox& box);
    void WireServerFields(int s);

    // The panel parts every kind shares.
    void SetTimeText(platform::TextBox& box, const std::string& text);
    void SetDurationText(platform::ComboBox& box, const std::string& text);
    void CommonDisable(int panel, platform::TextBox& start, platform::ComboBox& duration,
                       platform::CommandButton& enable, platform::Label& enabled_label, int kind_text);
    void CommonEnable(int panel, platform::TextBox& start, platform::ComboBox& duration,
                      platform::CommandButton& enable, platform::Label& enabled_label,
                      const std::string* device_text);
    void FillDurations(platform::ComboBox& box);
    void FillTexts(platform::ComboBox& box, int first_text, int count, int index);
    void SetProcState(int slot, bool settings);

    // The server slot's channel (cmbSV position + 1) and its domain's rules.
    int SlotChannel(int slot);
    int DomainOfChannel(int channel) const;
    bool UnicodeDomain(int domain) const;
    int AgencyLimit(int domain) const;
    // The editor's own write to a fader: no operator move.
    void SetFaderQuietly(int k, int slot, int value);

    // Field input.
    void TimecodeKeyPress(platform::TextBox& box, int& key);
    void DurationKeyPress(platform::ComboBox& box, int& key);
    void IdKeyPress(int slot, int& key);
    void DescriptionKeyPress(int slot, int& key);
    void FreeTextKeyPress(int slot, platform::ComboBox& box, int limit, int& key);
    void EveryDayIdChange(int slot);

    // The EventBase store as the editor uses it (nullptr on a station without one).
    EventBaseEditing* EventBase() const;

    Station& st_;
    EditorParts parts_;
    std::array<std::unique_ptr<EditorArray<platform::Slider>>, 17> sldAudio_;
    std::array<std::unique_ptr<EditorArray<platform::CommandButton>>, 17> cmdAU_;
    std::array<std::unique_ptr<EditorArray<platform::Label>>, 17> lblAUDCH_;
    std::array<std::unique_ptr<EditorArray<platform::Label>>, 17> lblProc_;
    int quiet_fader_writes_ = 0;
    // Per server slot: a level request has gone to the channel since the operator last moved a
    // fader or pressed a unity button on line. The answer to a request asked before the move
    // reports the levels from before it, and must not put them back over the operator's.
    std::array<bool, 3> levels_asked_since_move_{true, true, true};
    // The channel each slot's waiting fader move or "U" press was made on: its levels go there,
    // whatever the slot's list shows by the time they are sent.
    std::array<int, 3> fader_channel_{};
    int bound_index_ = 0;
    uint64_t bound_identity_ = 0;
    // The controls as the last load left them (HoldsUnsavedChanges).
    void TakeLoadedInput();
    EventInput EditedInput();
    std::optional<EventInput> loaded_input_;
    bool router_fallback_ = false;
    bool resetting_router_ = false;
    std::array<int, 3> proc_downloads_{};
    std::array<std::unique_ptr<ProcDownload>, 3> proc_download_;
    bool proc_settings_handed_ = false;   // the amplifiers hold the slots' settings for their answers
    // Shows the stored router slot's source and destination (LOAD_DATA).
    void LoadRouterChoice(int slot, const RouterPart& part);
};

}  // namespace qvx
