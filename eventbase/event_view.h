// frmEvent, the EventBase list window: the toolbar (Add, Open, Save, Delete, Export, Import CSV),
// the current file,
// the view choice (All Events, Today Only, Date >>, Old Events) with its date, the event grid,
// the status bar (event count, sort order) and the redundancy lamps. Closing it only hides it.
#pragma once

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "platform/timer.h"
#include "station/view_windows.h"

namespace qvx {

class EventBaseStore;

class frmEvent : public ViewForm {
public:
    frmEvent(Station& station, EventBaseStore& store);

    // The title strip: the title picture, the title ("EventBase") that moves the window when
    // pressed, and the exit picture that hides it.
    platform::PictureBox picFORM{*this, "picFORM"};
    platform::Image imgFORM{picFORM, "imgFORM"};
    platform::Label lblFORM{picFORM, "lblFORM"};
    platform::Image imgEXIT{picFORM, "imgEXIT"};
    // The tool strip: the tools, the lamps, the view choice and the EventBase file's name.
    platform::PictureBox picTOP{*this, "picTOP"};
    // 1 Add Event, 2 Load EventBase, 3 Save EventBase, 4 Delete Event, 5 Export To Text, 6 Import
    // CSV File.
    platform::ControlArray<platform::CommandButton> imgTB{picTOP, "imgTB", 1, 6};
    platform::Label lblRedEnabled{picTOP, "lblRedEnabled"};
    platform::Label lblRedActive{picTOP, "lblRedActive"};
    platform::Label lblVIEW{picTOP, "lblVIEW"};
    platform::ComboBox cmbVIEW{picTOP, "cmbVIEW", platform::ComboStyle::DropdownList};
    platform::DatePicker dpVIEW{picTOP, "dpVIEW"};
    platform::Label lblFILE{picTOP, "lblFILE"};
    platform::Grid gridEvent{*this, "gridEvent", 2, 11};
    platform::StatusBar StatusBar1{*this, "StatusBar1", 2};
    platform::Timer timeRedundancy;

    // The event index of the selected row (column 9), 0 when the row holds none.
    int SelectedEventIndex() const;
    // Selects a data row, columns 0..10.
    void SelectRow(int row);
    // The Delete key and the Delete button: privilege, master station, confirmation.
    void DeleteSelectedEvent();
    // The grid in the lists' font of the general settings (slot 2).
    void ApplyListFont();

    void Form_Load();
    void cmbVIEW_Click();
    void dpVIEW_Change();
    void gridEvent_Click();
    void gridEvent_DblClick();
    void gridEvent_KeyDown(int& key_code, int shift);
    void gridEvent_MouseDown(int button);
    void gridEvent_MouseMove(int button);
    void imgTB_Click(int index);
    void timeRedundancy_Timer();
    void lblFORM_MouseDown(int button);
    void lblFILE_MouseDown();
    void imgEXIT_Click();

private:
    void Form_Resize();
    // The Devices column takes the grid's width that the other columns leave.
    void FitDevicesColumn();
    void OpenEditor(int index);
    void FocusGrid();
    EventBaseStore& store_;
};

}  // namespace qvx
