// The segment information dialog on a segmenting view's row (the short layout, what OK writes and
// leaves), and list files moved between a digitizing and a segmenting view.
#include <gtest/gtest.h>

#include <filesystem>

#include <fstream>

#include "digitize/digitizing.h"
#include "digitize/digitizing_view.h"
#include "segment_lists/vsc_file.h"
#include "tests/segmenting/segmenting_station.h"

namespace qvx {
namespace {

using platform::MsgAnswer;

struct BothFixture : SegFixture {
    Digitizing* dig = nullptr;
    BothFixture() { dig = &t.st->AddSubsystem(std::make_unique<Digitizing>()); }
    frmVTRDIG* OpenDigitizing() {
        const int slot = t.st->views().OpenNewView(ViewKindId::DigitizingView);
        t.Advance(5);
        return dig->View(slot);
    }
    void DigMenu(frmVTRDIG& w, int button) {
        w.btMenu_Click(button);
        t.Advance(150);
    }
};

TEST(SegmentInfoDialogSegmenting, TheShortLayoutWritesColumnsOneToEight) {
    BothFixture f;
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    f.Rows(*w, {{{"1", "SUB1", "10:00:01;00", "10:00:02;00"}}, {{"1", "SUB2", "10:00:05;00", "10:00:09;00"}}});
    w->list.Grid.SetTextMatrix(2, 9, "3");
    w->SetListModified(false);
    f.dig->LastKillDate = "07/07/2027";
    w->list.Grid.SetRow(2);
    w->list.Grid.SetCol(7);
    w->Grid_DblClick();
    f.t.Advance(1);
    frmVDINFO* d = f.dig->SegmentInfoWindow();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->ShortLayout());
    EXPECT_FALSE(d->txtTAPE.Visible());
    EXPECT_FALSE(d->lblLANGBIN.Visible());
    EXPECT_FALSE(d->Line1.Visible());
    EXPECT_EQ(d->ScaleHeight(), kSegmentInfoShortHeight);
    EXPECT_EQ(d->cmdOK.Top(), 3480);
    EXPECT_EQ(d->cmdCancel.Top(), 3480);
    EXPECT_EQ(d->Image9.Height(), 2955);
    ASSERT_NE(d->ActiveControl(), nullptr);
    EXPECT_EQ(d->ActiveControl()->Name(), "cmbAG");
    EXPECT_EQ(d->txtID.Text(), "SUB2");
    EXPECT_EQ(d->cmbAG.Text(), "AP");
    d->txtDESC.SetText("Second part");
    d->cmbTYPE.SetText("PR");
    d->cmdOK_Click();
    EXPECT_EQ(f.dig->SegmentInfoWindow(), nullptr);
    EXPECT_EQ(w->Row(2), V({"1", "SUB2", "Second part", "10:00:05;00", "10:00:09;00", "00:00:04;00", "12/31/2027", "AP", "PR",
                            "3"}));
    EXPECT_EQ(f.dig->LastKillDate, "07/07/2027") << "a segmenting row leaves the last kill date";
    EXPECT_TRUE(w->ListModified()) << "the dialog's OK marks the list modified";
    EXPECT_EQ(w->lblID.Caption(), "NEWS01") << "the parent shown stays";

    // The pop-up's Edit opens it for the view that opened the pop-up; a row without a start does not.
    w->list.Grid.SetRow(1);
    w->list.Grid.SetCol(1);
    w->Grid_MouseDown(platform::kRightButton);
    ASSERT_EQ(f.seg->SegmentingPopupView, w->View());
    f.t.w().menuSVPopEdit.Click();
    f.t.Advance(1);
    ASSERT_NE(f.dig->SegmentInfoWindow(), nullptr);
    EXPECT_EQ(f.dig->SegmentInfoWindow()->txtID.Text(), "SUB1");
    f.dig->SegmentInfoWindow()->cmdCancel_Click();
    w->list.Grid.SetTextMatrix(1, 3, "");
    w->Grid_DblClick();
    EXPECT_EQ(f.dig->SegmentInfoWindow(), nullptr);
}

TEST(SegmentListsBetweenViews, ADigitizeListOpensInASegmentingViewAndBack) {
    BothFixture f;
    frmVTRDIG* dv = f.OpenDigitizing();
    ASSERT_NE(dv, nullptr);
    dv->lblID.SetCaption("TAPE7");
    dv->lblDes.SetCaption("Ящик");
    const V a = {"1", "NEWS9", "Ночь", "10:00:20;00", "10:00:40;00", "00:00:20;00", "01/01/2028", "AP", "T", "0", "T-1", "R", "B"};
    const V b = {"0", "NEWS10", "Day", "10:00:00;00", "10:00:10;00", "00:00:10;00", "01/01/2028", "", "", "0", "", "", ""};
    dv->list.Grid.SetRows(3);
    for (int c = 0; c < 13; ++c) {
        dv->list.Grid.SetTextMatrix(1, c, a[static_cast<size_t>(c)]);
        dv->list.Grid.SetTextMatrix(2, c, b[static_cast<size_t>(c)]);
    }
    const std::string dig_path = (f.folder / "from_digitize.vsc").string();
    f.t.services.QueueSaveFile(dig_path);
    f.DigMenu(*dv, 5);
    f.DigMenu(*dv, 3);

    frmPgmSeg* sv = f.Open();
    ASSERT_NE(sv, nullptr);
    f.Menu(*sv, 5);
    f.t.services.QueueOpenFile(dig_path);
    f.Menu(*sv, 2);
    ASSERT_EQ(sv->list.Grid.Rows(), 3);
    // The segmenting view keeps its list by ID and has no tape #, store room or bin.
    EXPECT_EQ(sv->Row(1), V({"0", "NEWS10", "Day", "10:00:00;00", "10:00:10;00", "00:00:10;00", "01/01/2028", "", "", "0"}));
    EXPECT_EQ(sv->Row(2), V({"1", "NEWS9", "Ночь", "10:00:20;00", "10:00:40;00", "00:00:20;00", "01/01/2028", "AP", "T", "0"}));
    EXPECT_EQ(sv->list.Grid.Cols(), 10);

    // Saved by the segmenting view, fields 11..13 empty; opened in the digitizing view.
    const std::string seg_path = (f.folder / "from_segmenting.vsc").string();
    f.t.services.QueueSaveFile(seg_path);
    f.Menu(*sv, 4);
    std::ifstream in(seg_path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("\"0\",\"\",\"\",\"\"\r\n"), std::string::npos) << bytes;
    f.t.services.QueueOpenFile(seg_path);
    f.DigMenu(*dv, 2);
    ASSERT_EQ(dv->list.Grid.Rows(), 3);
    // The digitizing view keeps its list by start.
    std::vector<std::string> first, second;
    for (int c = 0; c < 13; ++c) {
        first.push_back(dv->list.Grid.TextMatrix(1, c));
        second.push_back(dv->list.Grid.TextMatrix(2, c));
    }
    EXPECT_EQ(first, V({"0", "NEWS10", "Day", "10:00:00;00", "10:00:10;00", "00:00:10;00", "01/01/2028", "", "", "0", "", "", ""}));
    EXPECT_EQ(second, V({"1", "NEWS9", "Ночь", "10:00:20;00", "10:00:40;00", "00:00:20;00", "01/01/2028", "AP", "T", "0", "", "",
                         ""}));
    EXPECT_FALSE(dv->ListModified());

    // The segmenting view's save goes beside the file and is renamed over it: a save that fails
    // (its folder is gone) says why, leaves no temporary file and keeps the list modified.
    sv->SetListModified(true);
    const std::string gone = (f.folder / "gone" / "list.vsc").string();
    f.t.services.ClearBoxes();
    f.t.services.QueueSaveFile(gone);
    f.t.services.QueueAnswer(platform::MsgAnswer::OK);
    f.Menu(*sv, 4);
    EXPECT_TRUE(sv->ListModified());
    EXPECT_FALSE(std::filesystem::exists(gone + ".saving"));
    EXPECT_NE(f.Box().find("( 53 )"), std::string::npos) << f.Box();
    EXPECT_TRUE(std::filesystem::exists(seg_path));
    EXPECT_FALSE(std::filesystem::exists(seg_path + ".saving"));
}

}  // namespace
}  // namespace qvx
