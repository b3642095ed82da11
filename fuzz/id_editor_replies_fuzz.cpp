// Fuzz target for the server replies that reach the ID editors' windows: a whole station (no
// server answers; its channels send to a socket that drops everything) with the SpotBase, the ID
// information window and the Add ID, Load ID and Create Subclip windows open on an 8-byte domain
// (channel 1) or a long-ID Unicode domain (channel 2), each reply under the editors' tags (2..8:
// reading, attribute write and rename; Add ID; loading; sub clips; deletion; the rename's state)
// and the text-attribute chain's (57..69), with the codes of both dispatchers. After each reply
// the station's timers run a while (the firmware notice, the bounded waits, the rename's polls);
// then the windows close.
// Input: byte 0 picks the channel (bit 0), the windows open (bits 1..4: Add ID, ID information,
// Load ID, Create Subclip) and the answer to a question (bit 5: No, else Yes); byte 1 picks the
// tag; byte 2 the reply code's index (255: the rest is the whole payload); the rest follows the
// code as reply data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "fuzz/link_harness.h"
#include "fuzz/reply_payload.h"

#include "forms/forms.h"
#include "id_editors/add_id_window.h"
#include "id_editors/id_editors.h"
#include "id_editors/load_id_window.h"
#include "id_editors/sub_clip_window.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "platform/udp_socket.h"
#include "server_link/id_conversation_records.h"
#include "server_link/id_conversations.h"
#include "server_link/server_link.h"
#include "spotbase/spot_info_window.h"
#include "spotbase/spotbase_window.h"
#include "station/login_window.h"
#include "station/station.h"
#include "server_link/link_records.h"

namespace {

constexpr int kTags[] = {2, 3, 4, 5, 6, 7, 8, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69};

// The first dispatcher's codes the ID conversations take and the second dispatcher's.
constexpr uint16_t kCodes[] = {0xDF5F, 0xD000, 0xD284, 0xD084, 0x8118, 0xD8C4, 0xD0C4, 0xDFC3, 0xD0C3,
                               0xD4C2, 0xD4CA, 0xD44F, 0xD8B4, 0xD4B3, 0x7B20, 0x1001, 0xD1C3, 0xDFB1};

// The station's home, a fresh folder under TMPDIR (or the system's temporary folder), removed
// with what the station wrote in it when the run ends (the harness itself lives as long as the
// process and is never destroyed).
class HomeFolder {
public:
    HomeFolder() {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "qvx_id_editor_fuzz_XXXXXX").string();
        if (!ec && ::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~HomeFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string MakeHome() {
    static HomeFolder folder;
    return folder.path().empty() ? "/nonexistent/qvx_id_editor_fuzz" : folder.path();
}

struct Harness {
    std::string home = MakeHome();
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    platform::TestServices services{home, home + "/logs"};
    platform::Desktop desktop;
    platform::UdpSocket servers{loop};   // where the channels send; nothing answers
    std::unique_ptr<qvx::Station> st;
    qvx::SpotBase* sb = nullptr;
    qvx::IdInformationEditor* info = nullptr;
    qvx::IdEditors* editors = nullptr;
    platform::MsgAnswer answer = platform::MsgAnswer::Yes;   // to a question; other boxes: their default

    Harness() {
        services.SetOnBox([this](const platform::MessageBoxRequest& box) {
            for (platform::MsgAnswer a : box.Answers())
                if (a == answer) return a;
            return box.DefaultAnswer();
        });
        servers.Bind("127.0.0.1", 0);
        std::string ini = "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n";
        for (int n = 0; n <= 96; ++n) {
            ini += "[SV " + std::to_string(n) + "]\r\n";
            if (n >= 1 && n <= 4) {
                ini += "SV_IP_Address=127.0.0.1\r\nSV_IP_Address_2=\r\nSV_Port=" + std::to_string(servers.LocalPort()) +
                       "\r\nSV_Channel=" + std::to_string(n) + "\r\nSV_Domain=" + std::to_string(n % 2 == 1 ? 1 : 2) + "\r\n";
                if (n <= 2) ini += "SV_Protect_Server=" + std::to_string(n + 2) + "\r\nSV_Protect_Record=1\r\nSV_Protect_Play=1\r\n";
            } else {
                ini += "SV_IP_Address=\r\nSV_IP_Address_2=\r\n";
            }
        }
        ini += "[VozavIvav_Domain_2]\r\nName=Promos\r\nUnicode=1\r\n";
        std::ofstream(home + "/QVX.INI", std::ios::binary) << ini;
        qvx::StationOptions options;
        options.hash_cost = qvx::PasswordHashCost::Minimum();
        options.ports = qvx::StationPorts{0, 0, 0, 0, 0};
        st = std::make_unique<qvx::Station>(loop, services, desktop, home, options);
        sb = &st->AddSubsystem(std::make_unique<qvx::SpotBase>());
        info = &st->AddSubsystem(std::make_unique<qvx::IdInformationEditor>());
        editors = &st->AddSubsystem(std::make_unique<qvx::IdEditors>());
        st->Start();
        Advance(3000);
        for (int waited = 0; st->splash() != nullptr && waited < 60000; waited += 100) Advance(100);
        qvx::frmLogin& login = st->login();
        login.Open();
        login.txtName.UserTyped("admin");
        login.txtPass.UserTyped("admin");
        login.cmdOK.Click();
        // Domain 2 as its server would have told it: long IDs of up to 32 characters.
        qvx::ServerDomain* d = qvx::LinkRecords::Domain(st->link(), 2);
        d->LongIDs = d->ExtendedIDs = true;
        d->MaxIDLength = 32;
        d->MaxDescriptionLength = 120;
        d->ListMode = 21;
    }
    void Advance(int ms) { clock.Advance(std::chrono::milliseconds(ms)); }

    void Open(int channel, int windows) {
        qvx::IdConversations& conv = st->conversations();
        if (windows & 1) {
            editors->ShowAddId(channel);
            if (qvx::frmAddID* w = editors->add_id()) w->txtID.UserSetText(channel == 1 ? "AB" : "Autumn spot");
            if (qvx::ChannelConversation* c = qvx::IdConversationRecords::Channel(conv, channel)) {
                c->AddIDByAddIDWindow = true;
                c->AddIDNewID = std::string("AB\0\0\0\0\0\0", 8);
                c->AddIDNewID32 = "Autumn spot";
            }
        }
        if (windows & 2) {
            conv.AskSpotInfo({channel, channel == 1 ? std::string("NEWS01\0\0", 8) : std::string("S0000001"), channel == 1 ? "NEWS01" : "Summer promo 2026"});
            sb->ShowSpotInfo();
        }
        if (windows & 4) editors->ShowLoadId(channel);
        if (windows & 8) {
            qvx::IdConversations::SubClipVariables v = conv.SubClip();
            v.channel = channel;
            v.parent_id = std::string("PARENT\0\0", 8);
            v.id = std::string("CLIP9\0\0\0", 8);
            v.id32 = "Promo cut 9";
            conv.SetSubClip(v);
            editors->ShowSubClip(channel);
        }
    }
    void CloseAll() {
        if (qvx::frmAddID* w = editors->add_id(); w && w->Loaded()) w->Close();
        if (qvx::frmLoadID* w = editors->load_id(); w && w->Loaded()) w->Unload();
        if (qvx::frmSubClip* w = editors->sub_clip(); w && w->Loaded()) w->Unload();
        if (qvx::frmSpotInfo* w = info->window(); w && w->Loaded()) w->Unload();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* h = new Harness();
    if (size < 3) return 0;
    fuzz_input::Reply in = fuzz_input::ReadReply(data, size, kCodes);
    const int channel = (in.channel_byte & 1) ? 2 : 1;
    const int windows = (in.channel_byte >> 1) & 0x0F;
    h->answer = (in.channel_byte & 0x20) ? platform::MsgAnswer::No : platform::MsgAnswer::Yes;
    const int tag = kTags[static_cast<size_t>(in.tag) % std::size(kTags)];
    h->Open(channel, windows);
    fuzz_input::DeliverReply(h->st->link(), channel, tag, in.payload);
    h->Advance(120);
    h->CloseAll();
    h->Advance(10);
    fuzz_input::ClearQueues(h->st->link());
    h->services.ClearBoxes();
    return 0;
}
