// The ID information window in a whole station on the manual clock, against the video-server
// simulator: opened from the SpotBase view's double click, it reads the clip from its server and
// shows it; OK writes back what the operator changed and closes it; on a long-ID domain a rename
// runs through the server's rename by reference and ends with the window closed and the clip
// renamed, or, for a name the server already has, with the window open and the old name back.
#include <gtest/gtest.h>

#include <vector>

#include "tests/spotbase/spot_info_fixture.h"

namespace qvx {
namespace {

using spot_info_test::Id8;
using spot_info_test::SpotInfoFixture;

TEST(SpotInfoWindow, ShowsTheClipAndWritesBackWhatTheOperatorChanged) {
    SpotInfoFixture f;
    ASSERT_TRUE(f.sb->ShowSpotInfo);
    frmSpotInfo& w = f.Open(1, "NEWS01", "NEWS01");
    ASSERT_TRUE(w.Loaded());
    EXPECT_EQ(w.Caption(), "ID Information");
    EXPECT_EQ(w.txtID.Text(), "NEWS01");
    EXPECT_FALSE(w.txtID.Enabled());   // 8-byte IDs cannot be renamed here
    EXPECT_EQ(w.description.txtDESC.Text().substr(0, 12), "Evening news");
    EXPECT_EQ(w.description.cmbTYPE.Text().substr(0, 4), "NEWS");
    EXPECT_EQ(w.times.lblDUR.Caption(), "00:00:30;00");
    EXPECT_FALSE(w.long_fields.txtTitle.Visible());   // the compact layout: no text attributes
    EXPECT_TRUE(f.conv().Information().Watched());   // the window's presenter draws the replies

    w.description.txtDESC.UserSetText("Late evening news");
    w.description.cmbTYPE.SetText("PRG");
    w.cmdOK.Click();
    EXPECT_FALSE(w.Loaded());
    EXPECT_FALSE(f.conv().Information().Watched());
    f.t.Advance(500);
    const SimClip& clip = f.sim->options().Catalogue(1).clips[Id8("NEWS01")];
    EXPECT_EQ(clip.description.substr(0, 17), "Late evening news");
    EXPECT_EQ(clip.type.substr(0, 3), "PRG");
}

// A step of the conversation draws only the fields it filled: what the operator is typing in the
// others stays, and a closed window is drawn on no more.
TEST(SpotInfoWindow, AChangeDrawsOnlyTheFieldsItNames) {
    SpotInfoFixture f;
    frmSpotInfo& w = f.Open(1, "NEWS01", "NEWS01");
    ASSERT_TRUE(w.Loaded());
    w.description.txtDESC.UserSetText("Typed by the operator");
    IdInformation& info = f.conv().Information();
    info.Set(IdInformationField::Description, "From the server");
    info.Show(IdInformationField::Relation, "Parent\rSubclips: 2");
    EXPECT_EQ(w.description.txtDESC.Text(), "Typed by the operator");
    EXPECT_EQ(w.lblAT.Caption(), "Parent\nSubclips: 2");   // a CR breaks the label's line
    info.Raise(IdInformationField::Description | IdInformationField::Duration);
    EXPECT_EQ(w.description.txtDESC.Text(), "From the server");
    EXPECT_EQ(w.times.lblDUR.Caption(), info.State().Duration);
    w.cmdCancel.Click();
    ASSERT_FALSE(w.Loaded());
    info.Show(IdInformationField::Type, "OTHER");
    EXPECT_NE(w.description.cmbTYPE.Text(), "OTHER");
}

TEST(SpotInfoWindow, ARenameOnALongIdDomainEndsWithTheWindowClosedOrTheOldNameBack) {
    struct Row { const char* new_name; bool renamed; };
    const Row rows[] = {{"Summer promo 2026 HD", true}, {"Winter promo 2026", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.new_name);
        SpotInfoFixture f;
        ASSERT_TRUE(f.t.st->link().Domain(2)->LongIDs);
        frmSpotInfo& w = f.Open(2, Id8("S0000001"), "Summer promo 2026");
        EXPECT_TRUE(w.txtID.Enabled());
        EXPECT_TRUE(w.long_fields.txtTitle.Visible());
        EXPECT_EQ(w.txtID.Text(), "Summer promo 2026");
        // The clip's text attributes, read one by one from its server.
        EXPECT_EQ(w.long_fields.txtDepartment.Text(), "Marketing");
        EXPECT_EQ(w.long_fields.txtTitle.Text(), "Summer campaign");
        EXPECT_EQ(w.long_fields.txtFIELD(2).Text(), "Spot 2");
        EXPECT_EQ(w.long_fields.txtFIELD(1).Text(), "");
        w.txtID.UserSetText(row.new_name);
        w.long_fields.txtTitle.UserSetText("Summer");
        f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
        if (!row.renamed) f.t.services.QueueAnswer(platform::MsgAnswer::OK);   // the name is taken
        w.cmdOK.Click();
        EXPECT_TRUE(w.Loaded());   // the rename's end closes it
        f.t.Advance(2000);
        const SimClip& clip = f.sim->options().Catalogue(2).clips[Id8("S0000001")];
        if (row.renamed) {
            EXPECT_FALSE(w.Loaded());
            EXPECT_EQ(clip.long_id, row.new_name);
            EXPECT_EQ(clip.attributes.at(9), "Summer");
        } else {
            EXPECT_TRUE(w.Loaded());
            EXPECT_EQ(clip.long_id, "Summer promo 2026");
            EXPECT_EQ(w.txtID.Text(), "Summer promo 2026");
            const platform::MessageBoxRequest* box = f.t.services.LastBox();
            ASSERT_NE(box, nullptr);
            EXPECT_NE(box->text.find("ID already exists and cannot be replaced!"), std::string::npos) << box->text;
            w.cmdCancel.Click();
            EXPECT_FALSE(w.Loaded());
        }
    }
}

// Every field of the window sits inside the frame around them, with its own border clear of the
// frame's, in the compact layout of an 8-byte domain (channel 1) and the full one of a long-ID
// domain (channel 2).
TEST(SpotInfoWindow, EveryFieldSitsInsideTheFrameInBothLayouts) {
    for (const int channel : {1, 2}) {
        SCOPED_TRACE(channel);
        SpotInfoFixture f;
        frmSpotInfo& w = f.Open(channel, "NEWS01", "NEWS01");
        ASSERT_TRUE(w.Loaded());
        EXPECT_EQ(w.Compact(), channel == 1);
        const platform::Control& frame = w.Image9;
        std::vector<const platform::Control*> fields = {
            &w.lblLANGID, &w.txtID,   &w.description.lblLANGDESC, &w.description.txtDESC,  &w.description.lblLANGAG,  &w.description.cmbAG,    &w.description.lblLANGTYPE,
            &w.description.cmbTYPE,   &w.lblLANGRD, &w.lblRD,     &w.lblLANGED, &w.lblED,     &w.times.lblLANGSOM, &w.times.lblSOM,
            &w.times.lblLANGEOM, &w.times.lblEOM, &w.times.lblLANGDUR,  &w.times.lblDUR,   &w.lblLANGAT,  &w.lblAT,    &w.lblLANGOWNER,
            &w.lblOWNER,  &w.lblLANGARC, &w.cmbARC,   &w.long_fields.lblLANGDEPARTMENT, &w.long_fields.txtDepartment, &w.long_fields.lblLANGTITLE,
            &w.long_fields.txtTitle};
        for (int n = 1; n <= 4; ++n) {
            fields.push_back(&w.long_fields.lblLANGFIELD(n));
            fields.push_back(&w.long_fields.txtFIELD(n));
        }
        for (const platform::Control* c : fields) {
            if (!c->Visible()) continue;
            SCOPED_TRACE(c->FullName());
            EXPECT_GT(c->Left(), frame.Left());
            EXPECT_GT(c->Top(), frame.Top());
            EXPECT_LT(c->Left() + c->Width(), frame.Left() + frame.Width());
            EXPECT_LT(c->Top() + c->Height(), frame.Top() + frame.Height());
        }
    }
}

}  // namespace
}  // namespace qvx
