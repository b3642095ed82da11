/*
 * Builds a page of four tabs, one per display, and ties its controls to the settings record of one
 * channel. FillLists has to run before ShowChannel, because values are shown as list positions and
 * an empty list can show none. ShowChannel keeps a pointer to the record, and from then on the
 * handlers set by Wire write each edit straight into it. The flag showing_ is up while the page
 * itself fills or sets controls, and Display then gives the handlers no record to write to.
 */
#include "settings_ui/umd_page.h"

#include "text/utf8.h"

namespace qvx {

namespace {

// A list shows the entry at value - offset, or none for a value it has no entry for (a protocol
// of 7 or a line source of -1 from a hand-edited UMD.INI), which then stays as stored.
void ShowChoice(platform::ComboBox& list, int value, int offset) {
    // Protocol 3 with offset 1 selects position 2. Protocol 7 asks for position 6 of a list of
    // three and selects nothing.
    const int pos = value - offset;
    list.SetListIndex(pos >= 0 && pos < list.ListCount() ? pos : -1);
}

// The reverse of ShowChoice: both need the same offset for a field, or showing and storing would
// shift its value. With nothing chosen the field keeps its value.
void StoreChoice(const platform::ComboBox& list, int16_t& field, int offset) {
    if (list.ListIndex() >= 0) field = static_cast<int16_t>(list.ListIndex() + offset);
}

// Makes one control array for each of the three lines, named by the stem and 1, 2 or 3. The line
// comes first and counts from 0, then the display from 1: cmbUMDColor[2](4) is the third line of
// the fourth display.
template <class T, class Parent>
std::array<platform::ControlArray<T>, 3> Three(Parent& parent, const std::string& stem) {
    return {platform::ControlArray<T>{parent, stem + "1", 1, 4}, platform::ControlArray<T>{parent, stem + "2", 1, 4},
            platform::ControlArray<T>{parent, stem + "3", 1, 4}};
}

}  // namespace

// Lays out the same three frames on every tab and leaves the lists empty for FillLists.
UmdPage::UmdPage(platform::Form& form)
    : frameUMD(form, "frameUMD", "Under Monitor Display / Tally Settings"),
      tabUMD(frameUMD, "tabUMD", 4),
      frameUMDComm(frameUMD, "frameUMDComm", 1, 4),
      frameUMDOsd(frameUMD, "frameUMDOsd", 1, 4),
      frameUMDGpi(frameUMD, "frameUMDGpi", 1, 4),
      lblUMDNic(frameUMD, "lblUMDNic", 1, 4),
      cmbUMDNic(frameUMD, "cmbUMDNic", 1, 4),
      lblUMDIP(frameUMD, "lblUMDIP", 1, 4),
      txtUMDIP(frameUMD, "txtUMDIP", 1, 4),
      lblUMDPort(frameUMD, "lblUMDPort", 1, 4),
      txtUMDPort(frameUMD, "txtUMDPort", 1, 4),
      lblUMDPro(frameUMD, "lblUMDPro", 1, 4),
      cmbUMDPro(frameUMD, "cmbUMDPro", 1, 4),
      lblUMDAddress(frameUMD, "lblUMDAddress", 1, 4),
      txtUMDAddress(frameUMD, "txtUMDAddress", 1, 4),
      lblUMDLine(Three<platform::Label>(frameUMD, "lblUMDLine")),
      cmbUMDLine(Three<platform::ComboBox>(frameUMD, "cmbUMDLine")),
      cmbUMDColor(Three<platform::ComboBox>(frameUMD, "cmbUMDColor")),
      cmbUMDAlign(Three<platform::ComboBox>(frameUMD, "cmbUMDAlign")),
      lblUMDGpiNum(frameUMD, "lblUMDGpiNum", 1, 4),
      cmbUMDGpiNum(frameUMD, "cmbUMDGpiNum", 1, 4),
      lblUMDGpiType(frameUMD, "lblUMDGpiType", 1, 4),
      cmbUMDGpiType(frameUMD, "cmbUMDGpiType", 1, 4) {
    tabUMD.Move(120, 300, 9000, 6300);
    for (int k = 1; k <= 4; ++k) {
        // Tabs count from 0 and displays from 1, hence k - 1 here and for the containers below.
        tabUMD.SetTabCaption(k - 1, "UMD " + std::to_string(k));
        platform::Frame& comm = frameUMDComm(k);
        comm.SetContainer(tabUMD, k - 1);
        comm.SetCaption("Communication Settings To Under Monitor Display Hardware");
        comm.Move(120, 480, 8760, 1320);
        platform::Frame& osd = frameUMDOsd(k);
        osd.SetContainer(tabUMD, k - 1);
        osd.SetCaption("On Screen Display (OSD)");
        osd.Move(120, 1920, 8760, 2400);
        platform::Frame& gpi = frameUMDGpi(k);
        gpi.SetContainer(tabUMD, k - 1);
        gpi.SetCaption("Virtual GPI Tally");
        gpi.Move(120, 4440, 8760, 900);

        // Positions are given within the frame, which is why the same left and top values return
        // in all three frames.
        auto place = [](platform::Control& c, platform::Frame& f, int left, int top, int width) {
            c.SetContainer(f);
            c.Move(left, top, width, 315);
        };
        auto label = [&](platform::Label& l, platform::Frame& f, const std::string& text, int left, int top,
                         int width) {
            // The 45 twips lower a label so that its text lines up with that of the box beside it.
            place(l, f, left, top + 45, width);
            l.SetCaption(text);
        };
        label(lblUMDNic(k), comm, "Local Network Card", 240, 330, 1800);
        place(cmbUMDNic(k), comm, 2100, 330, 2280);
        label(lblUMDIP(k), comm, "UMD IP Address", 240, 780, 1800);
        place(txtUMDIP(k), comm, 2100, 780, 2280);
        label(lblUMDPort(k), comm, "TCP Port #", 4680, 330, 1320);
        place(txtUMDPort(k), comm, 6060, 330, 1200);
        label(lblUMDPro(k), comm, "Protocol", 4680, 780, 1320);
        place(cmbUMDPro(k), comm, 6060, 780, 2400);
        label(lblUMDAddress(k), osd, "Address / Active Protocol ID", 240, 330, 2520);
        place(txtUMDAddress(k), osd, 2820, 330, 1200);
        static const char* const kLineLabels[3] = {"Line 1 / Active Segment 0", "Line 2 / Active Segment 1",
                                                   "Line 3 / Active Segment 2"};
        for (size_t n = 0; n < 3; ++n) {
            // The lines stand at 840, 1320 and 1800; the last one ends at 2115, inside the frame's
            // 2400.
            const int top = 840 + static_cast<int>(n) * 480;
            label(lblUMDLine[n](k), osd, kLineLabels[n], 240, top, 2520);
            place(cmbUMDLine[n](k), osd, 2820, top, 2040);
            place(cmbUMDColor[n](k), osd, 4980, top, 1440);
            place(cmbUMDAlign[n](k), osd, 6540, top, 1440);
        }
        label(lblUMDGpiNum(k), gpi, "Virtual GPI #", 240, 330, 1320);
        place(cmbUMDGpiNum(k), gpi, 1620, 330, 1440);
        label(lblUMDGpiType(k), gpi, "Tally Type", 3480, 330, 1200);
        place(cmbUMDGpiType(k), gpi, 4740, 330, 2040);

        // The lists take no typed text. StoreChoice reads the position alone, so text that is not
        // an entry could not be stored.
        for (platform::ComboBox* list :
             {&cmbUMDNic(k), &cmbUMDPro(k), &cmbUMDGpiNum(k), &cmbUMDGpiType(k), &cmbUMDLine[0](k), &cmbUMDLine[1](k),
              &cmbUMDLine[2](k), &cmbUMDColor[0](k), &cmbUMDColor[1](k), &cmbUMDColor[2](k), &cmbUMDAlign[0](k),
              &cmbUMDAlign[1](k), &cmbUMDAlign[2](k)})
            list->SetStyle(platform::ComboStyle::DropdownList);
        for (platform::TextBox* box : {&txtUMDIP(k), &txtUMDPort(k), &txtUMDAddress(k)}) box->SetMaxLength(15);
        cmbUMDNic(k).SetToolTipText("QVX's local network card to communicate with UMD.");
        txtUMDIP(k).SetToolTipText("IP address of UMD hardware.");
        txtUMDPort(k).SetToolTipText("TCP port of UMD hardware.");
        cmbUMDPro(k).SetToolTipText("UMD hardware type.");
        txtUMDAddress(k).SetToolTipText("The Address / Active Protocol ID on the UMD.");
        cmbUMDGpiNum(k).SetToolTipText("Virtual GPI as configured on UMD.");
        cmbUMDGpiType(k).SetToolTipText("When you want the GPI tally to trigger.");
    }
    // The handlers capture this page's address, so the page has to stay where it was built: in a
    // copied or moved page they would still point to the old one.
    Wire();
}

// Null means that an edit is not to be stored: the page is setting its own controls, or no channel
// has been shown yet. k is used as the index without a shift, so the page works on entries 1..4 of
// Display.
UmdDisplaySettings* UmdPage::Display(int k) {
    if (showing_ || !record_) return nullptr;
    return &record_->Display[static_cast<size_t>(k)];
}

// Network card and protocol are stored from 1, so their offset is 1; the other lists start at 0.
// The offsets must equal those in ShowChannel.
void UmdPage::Wire() {
    for (int k = 1; k <= 4; ++k) {
        cmbUMDNic(k).OnClick = [this, k] {
            if (auto* d = Display(k)) StoreChoice(cmbUMDNic(k), d->NetworkCard, 1);
        };
        cmbUMDPro(k).OnClick = [this, k] {
            if (auto* d = Display(k)) StoreChoice(cmbUMDPro(k), d->Protocol, 1);
        };
        cmbUMDGpiNum(k).OnClick = [this, k] {
            if (auto* d = Display(k)) StoreChoice(cmbUMDGpiNum(k), d->VirtualGPI, 0);
        };
        cmbUMDGpiType(k).OnClick = [this, k] {
            if (auto* d = Display(k)) StoreChoice(cmbUMDGpiType(k), d->TallyType, 0);
        };
        txtUMDIP(k).OnChange = [this, k] {
            // The record gets the trimmed text while the box keeps what was typed. It is stored at
            // each change without a check of its form, so a half-typed address is in the record
            // too.
            if (auto* d = Display(k)) d->IPAddress = std::string(Trim(txtUMDIP(k).Text()));
        };
        txtUMDPort(k).OnChange = [this, k] {
            if (auto* d = Display(k)) d->TCPPort = std::string(Trim(txtUMDPort(k).Text()));
        };
        txtUMDAddress(k).OnChange = [this, k] {
            if (auto* d = Display(k)) d->Address = std::string(Trim(txtUMDAddress(k).Text()));
        };
        for (size_t n = 0; n < 3; ++n) {
            // k and n are captured by value, since the handler runs long after the loops have
            // ended.
            cmbUMDLine[n](k).OnClick = [this, k, n] {
                if (auto* d = Display(k)) StoreChoice(cmbUMDLine[n](k), d->Line[n], 0);
            };
            cmbUMDColor[n](k).OnClick = [this, k, n] {
                if (auto* d = Display(k)) StoreChoice(cmbUMDColor[n](k), d->LineColor[n], 0);
            };
            cmbUMDAlign[n](k).OnClick = [this, k, n] {
                if (auto* d = Display(k)) StoreChoice(cmbUMDAlign[n](k), d->LineAlignment[n], 0);
            };
        }
    }
}

// Entries 1..4 of card_addresses are used and entry 0 is not. The flag matters when a channel was
// shown before: a handler set off by clearing or filling a list would otherwise write into that
// channel's record.
void UmdPage::FillLists(const std::array<std::string, 5>& card_addresses) {
    showing_ = true;
    tabUMD.SetTab(0);
    auto fill = [](platform::ComboBox& list, std::initializer_list<const char*> entries) {
        list.Clear();
        for (const char* e : entries) list.AddItem(e);
    };
    for (int k = 1; k <= 4; ++k) {
        cmbUMDNic(k).Clear();
        for (size_t c = 1; c <= 4; ++c) cmbUMDNic(k).AddItem(card_addresses[c]);
        // The order of the entries fixes the stored numbers. A new entry belongs at the end, or
        // values already saved would select another one.
        fill(cmbUMDPro(k), {"Tarsel UMD", "Evertz UMD", "Image UMD"});
        for (size_t n = 0; n < 3; ++n) {
            fill(cmbUMDLine[n](k), {"Disabled", "ID", "Description", "Status", "Time Code", "Server Label"});
            fill(cmbUMDColor[n](k), {"Red", "Green", "Amber"});
            fill(cmbUMDAlign[n](k), {"Left", "Center", "Right", "Full"});
        }
        cmbUMDGpiNum(k).Clear();
        cmbUMDGpiNum(k).AddItem("Disabled");
        // "Disabled" has taken position 0, so GPI g stands at position g and is stored without an
        // offset.
        for (int g = 1; g <= kUmdVirtualGpis; ++g) cmbUMDGpiNum(k).AddItem(std::to_string(g));
        fill(cmbUMDGpiType(k), {"Disabled", "Recording", "Playing", "Loaded ID"});
    }
    showing_ = false;
}

// The record is kept by address and must stay valid until another one is shown or the page is no
// longer used. Nothing needs storing when the channel changes, as edits are already in the earlier
// record.
void UmdPage::ShowChannel(UmdChannelSettings& record) {
    // Set before the record is exchanged, so that filling the controls does not count as editing.
    // Otherwise a change raised by SetText could store the trimmed text, and merely showing an
    // address with a leading blank would alter it.
    showing_ = true;
    record_ = &record;
    tabUMD.SetTab(0);
    for (int k = 1; k <= 4; ++k) {
        const UmdDisplaySettings& d = record.Display[static_cast<size_t>(k)];
        ShowChoice(cmbUMDNic(k), d.NetworkCard, 1);
        txtUMDIP(k).SetText(d.IPAddress);
        txtUMDPort(k).SetText(d.TCPPort);
        ShowChoice(cmbUMDPro(k), d.Protocol, 1);
        txtUMDAddress(k).SetText(d.Address);
        for (size_t n = 0; n < 3; ++n) {
            ShowChoice(cmbUMDLine[n](k), d.Line[n], 0);
            ShowChoice(cmbUMDColor[n](k), d.LineColor[n], 0);
            ShowChoice(cmbUMDAlign[n](k), d.LineAlignment[n], 0);
        }
        ShowChoice(cmbUMDGpiNum(k), d.VirtualGPI, 0);
        ShowChoice(cmbUMDGpiType(k), d.TallyType, 0);
    }
    // From here on edits reach the record. An early return added above would leave the flag set,
    // and Display would go on answering null, so that edits are dropped.
    showing_ = false;
}

}  // namespace qvx
