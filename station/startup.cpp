// The station's start-up: the main window's Load, run once before the main window is first
// shown. Every step in its order; a step that fails is skipped and the start-up goes on, except
// where a step says what the operator is told.
#include "core/settings_store.h"
#include "core/text_utils.h"
#include "platform/event_loop.h"
#include "platform/serial_port.h"
#include "platform/services.h"
#include "server_link/server_link.h"
#include "station/dialog_windows.h"
#include "station/main_window.h"
#include "station/station.h"
#include "station/station_sockets.h"
#include "station/view_windows.h"

namespace qvx {

namespace {

// The redundancy link's receive socket sends to the partner's transmit port.
constexpr int kStatusRemotePort = 1891;

void Bind(Station& st, platform::UdpSocket* socket, const std::string& name, const std::string& address,
          int port, bool flags_problem) {
    if (!socket) return;
    BindResult r{name, address, port, socket->Bind(address, port)};
    // A card address that is no address at all ("192.168.90.1310", hand-edited) is on no
    // computer either: the operator must correct it as one that is missing here.
    if (flags_problem && (r.status.code == platform::SocketError::AddressNotAvailable ||
                          r.status.code == platform::SocketError::InvalidAddress)) {
        st.run.NetworkProblem = true;
    }
    st.sockets().Binds().push_back(r);
}

void BindNetworkCards(Station& st) {
    const StationPorts& ports = st.options().ports;
    StationSockets& s = st.sockets();
    std::vector<std::string> card_addresses;
    for (int n = 1; n <= kNetworkCards; ++n) {
        const std::string address(Trim(st.settings().general.NetworkCardIp[static_cast<size_t>(n)]));
        if (address.empty()) continue;
        card_addresses.push_back(address);
        const std::string card = "(" + std::to_string(n) + ")";
        // The device link and the processing amplifiers: a card whose address is not on this
        // computer is the network problem the operator must correct.
        Bind(st, s.wsDS(n), "wsDS" + card, address, ports.device_link, true);
        Bind(st, s.wsPROC(n), "wsPROC" + card, address, ports.proc, true);
        // The redundancy link; its failures are not flagged.
        if (platform::UdpSocket* rx = s.wsStatusRx(n)) rx->SetRemote(address, kStatusRemotePort);
        Bind(st, s.wsStatusRx(n), "wsStatusRx" + card, address, ports.status_rx, false);
        Bind(st, s.wsStatusTx(n), "wsStatusTx" + card, address, ports.status_tx, false);
    }
    // The clip-file listeners take connections only on the station's own network cards (a
    // server reaches the station there); with no card configured, only on this computer.
    if (card_addresses.empty()) card_addresses.push_back("127.0.0.1");
    for (BindResult& r : s.wsDTA().Listen(card_addresses, ports.clip_file_base)) s.Binds().push_back(r);
}

void AutoLoadEventBase(Station& st) {
    platform::IniFile ini;
    ini.Load(st.settings().paths.MainIniPath);   // an unreadable file names no file
    const std::string last = LastEventBaseFile(ini);
    if (last.empty() || !st.settings().general.EventBaseAutoLoad) return;
    EventBaseStartup* eb = st.roles().Find<EventBaseStartup>();
    if (!eb) return;
    if (const std::optional<std::string> error = eb->LoadEventBaseFile(last)) {
        // A master station must not run its automation on an empty schedule without anyone
        // knowing: the operator is told, and the log keeps it.
        const std::string text = "The last EventBase file could not be loaded:\r" + last + "\r(" + *error +
                                 ")\r\rThe EventBase is empty.  Please open the EventBase file from the \"" +
                                 st.Text(615) + "\" menu.";
        st.WriteLog("EventBase auto-load failed: " + last + " (" + *error + ")");
        st.services().MsgBox(text, platform::MsgButtons::OK, platform::MsgIcon::Exclamation, st.Text(206));
        return;
    }
    if (auto* commands = st.roles().Find<EventBaseCommands>()) commands->FillEventGrid();
    st.eventbase.EventBaseModified = false;
    eb->ShowEventBaseFile(last);
    st.views().ShowView(ViewKindId::EventView, false);
}

void OpenController(Station& st) {
    GeneralSettings& g = st.settings().general;
    if (!g.SearchKnobEnabled) return;
    platform::SerialPort& port = st.comSearch();
    platform::SerialStatus status = port.SetCommPort(g.SearchKnobComPort);
    if (status) status = port.Open();
    if (!status) {
        st.services().MsgBox(status.error + " (Search knob com Port " + SignedNumberText(g.SearchKnobComPort) +
                                 ").  Search knob will be disabled.",
                             platform::MsgButtons::OK, platform::MsgIcon::Critical, st.Text(206));
        // Off for this run only: the operator's setting stays as it is in QVX.INI.
        g.SearchKnobPortFailed = true;
        return;
    }
    port.SetSettings("38400,n,8,1");
    if (SearchKnob* knob = st.roles().Find<SearchKnob>()) {
        knob->StartControllerPoll();
        knob->ReleaseSearchKnob();
    }
}

}  // namespace

void RunStartup(Station& st) {
    MDIMain& w = st.main_window();
    const SubsystemRoles& roles = st.roles();
    Settings& settings = st.settings();
    GeneralSettings& g = settings.general;

    // Working defaults.
    st.spotbase.SpotBaseDomain = 1;
    st.spotbase.SpotBaseSortAscending = true;
    st.link().QCViewChannel = -1;

    // Paths and settings.
    settings.paths = IniPathsFor(st.ProgramFolder());
    const LoadResult loaded = LoadSettings(settings);
    st.trace().SetTraceEnabled(settings.ChannelTrace[0]);
    if (auto* outputs = roles.Find<StatusOutputsStartup>()) outputs->LoadUmdSettings();
    if (auto* sb = roles.Find<SpotBaseStartup>()) sb->SetSpotBaseColumns(g.VozavIvavProfile);

    // A backup station looks different at a glance.
    if (g.BackupEnabled) {
        w.Picture1.SetBackColor(platform::Rgb(255, 0, 0));
        w.SetBackColor(platform::Rgb(255, 0, 0));
    }

    // The automation runs here unless the redundancy link makes this the backup or a client.
    st.run.MasterActive = true;
    if (g.EventBaseRedundancy && g.EventBaseMaster != 1) st.run.MasterActive = false;

    // AllocateVozavIvav: the clip tables are sized from the settings, so the clip store starts
    // once they are read.
    st.clip_store().Start();

    // Users: nobody is logged in after the start.
    st.users().Load(settings.paths.UserIniPath);
    st.users().SetCurrentUserIndex(0);

    // Texts of the main window.
    w.LoadToolbarTexts();
    w.LoadMenuCaptions();

    // Title.
    w.imgZVK.SetVisible(false);
    const std::string banner(Trim(g.Banner));
    w.SetCaption(banner.empty() ? st.Text(674) : g.Banner);

    // Station address, channel paths and protect pairs: the server link takes them all.
    // One character of QVX.INI, an accented one too (two bytes here, one in the file).
    const std::optional<std::string> udp = Utf8ToWindows1252Exact(g.SVUDPAddress);
    if (!udp || udp->size() != 1) g.SVUDPAddress = "1";
    st.link().Start(st.MakeLinkConfig());
    st.ApplyReplySettings();
    for (int d = 1; d <= 8; ++d) {
        const ServerDomainSettings& ds = settings.ServerDomains[static_cast<size_t>(d)];
        st.link().StartDomain(d, ds.Name, ds.BulkDownload, ds.SizeCode);
    }

    BindNetworkCards(st);

    st.WriteLog("Program Started");
    if (!loaded.status.ok()) st.WriteLog("QVX.INI could not be read: " + loaded.status.message);

    st.views().LoadHidden(ViewKindId::SpotBaseView);
    if (auto* lists = roles.Find<UserFieldLists>()) lists->LoadUdfLists();

    w.timeStartup.SetEnabled(true);

    if (auto* eb = roles.Find<EventBaseStartup>()) eb->ResetWorkingTables();
    AutoLoadEventBase(st);

    w.SetSearchItemCaptions();
    st.router_lists().LoadIcons(st.ProgramFolder(), st.desktop());
    st.router_lists().LoadLists(st.ProgramFolder());
    w.SetSpecialLayoutCaptions();

    OpenController(st);
    if (auto* sb = roles.Find<SpotBaseStartup>()) sb->BuildSpotBaseTree();

    if (st.run.NetworkProblem) {
        st.dialogs().OpenAtStartup(DialogId::SetNic);
        st.services().MsgBox(st.Text(373), platform::MsgButtons::OK, platform::MsgIcon::Exclamation, st.Text(206));
    }
}

}  // namespace qvx
