// The whole road of a take to a router that answers: the operator's take on the router take panel
// goes through the device link and the device server (in this process) to a router speaking the
// ProBel general switcher protocol on a pseudo-terminal, which acknowledges and reports every
// level; the device server logs the answers and passes nothing of them to the station.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devices/router/router_take_panel.h"
#include "station/view_windows.h"
#include "tests/devices/router_deck_rig.h"

using namespace router_test;

namespace {

// The device server's log lines holding `text` (whatever day the station's clock is on).
std::vector<std::string> BrindleLogLines(RouterDeckRig& r, const std::string& text) {
    std::vector<std::string> lines;
    for (const auto& f : std::filesystem::directory_iterator(r.ds.home.path())) {
        if (f.path().filename().string().rfind("Brindle_", 0) != 0) continue;
        const std::string log = qvx_test::ReadBytes(f.path());
        for (size_t at = 0; at < log.size();) {
            size_t end = log.find("\r\n", at);
            if (end == std::string::npos) end = log.size();
            const std::string line = log.substr(at, end - at);
            if (line.find(text) != std::string::npos) lines.push_back(line.size() > 9 ? line.substr(9) : line);
            at = end + 2;
        }
    }
    return lines;
}

}  // namespace

TEST(RouterAnswersEndToEnd, AnOperatorsTakeIsAcknowledgedAndReportedByAProBelRouterAndOnlyLogged) {
    RouterDeckRig r;
    r.router_protocol = brindle::kProtocolProBelMatrix1;
    r.router.SetProtocol(qvx::RouterWire::ProBelMatrix1);
    r.Start(StandardLists());
    r.LogOn();
    r.t.w().menuViewRTR.Click();
    auto* p = dynamic_cast<qvx::frmRTR*>(r.t.st->views().Window(qvx::ViewKindId::RouterView));
    ASSERT_NE(p, nullptr);
    p->cmbRTR.UserSelect(1);
    // VTR1 (input 7, levels 1 and 3) to TX (output 3).
    p->imgcmbSRC.UserSelect(1);
    p->imgcmbDES.UserSelect(1);
    p->cmdTAKE(1).Click();
    r.t.Advance(5);
    EXPECT_EQ(r.dl->link().Retries(1), 0) << "the device server acknowledged the take";

    const std::string take = "C 1010000000070003VTR1    TX      ";
    const std::string wire = brindle::BuildProBelTake(take, 1, 0) + brindle::BuildProBelTake(take, 1, 2);
    ASSERT_TRUE(r.RouterReceives(wire.size()));
    EXPECT_EQ(r.router.Received(), wire);
    std::vector<std::string> read;
    for (const auto& m : r.router.Messages()) read.push_back(m.Describe());
    EXPECT_EQ(read, (std::vector<std::string>{"ProBel (Matrix 1) take: matrix 1, level 1, source 7, destination 3",
                                              "ProBel (Matrix 1) take: matrix 1, level 3, source 7, destination 3"}));
    EXPECT_EQ(r.router.Source(3, 1, 1), 7);
    EXPECT_EQ(r.router.Source(3, 3, 1), 7);
    EXPECT_FALSE(r.router.Source(3, 2, 1));

    // The router's acknowledgements and reports are read after the port's reply interval and
    // logged; the station hears nothing of them.
    r.Step(300);
    EXPECT_EQ(BrindleLogLines(r, "Router 1 (Com port 1)"),
              std::vector<std::string>{"Router 1 (Com port 1) answered: ACK; connected matrix 1 level 1 destination 3 source 7; "
                                       "ACK; connected matrix 1 level 3 destination 3 source 7"});
    EXPECT_EQ(r.dl->link().UnmatchedAnswers(), 0u);
    EXPECT_EQ(r.LogLines("Router Take.").size(), 1u);

    // The next take follows as the first did.
    p->imgcmbSRC.UserSelect(0);
    p->cmdTAKE(1).Click();
    r.t.Advance(5);
    EXPECT_EQ(r.dl->link().Retries(1), 0);
    r.Step(300);
    EXPECT_EQ(r.router.Source(3, 2, 1), 5) << "all levels of CAM 1";
    EXPECT_EQ(BrindleLogLines(r, "Router 1 (Com port 1) answered").size(), 2u);
}
