/*
 * Logs on through the login window's own fields and OK button, as an operator at the station
 * would.
 */
#include "tests/station/test_station.h"

#include "station/login_window.h"

namespace station_test {

void TestStation::Login(const std::string& name, const std::string& password) {
    qvx::frmLogin& l = st->login();
    l.Open();
    l.txtName.UserTyped(name);
    l.txtPass.UserTyped(password);
    l.cmdOK.Click();
}

}  // namespace station_test
