// The program entry: names the application (to the desktop too), shows the window and runs
// until it is closed.
#include <QApplication>

#include "DesktopIdentity.h"
#include "Messages.h"
#include "UResText.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zarn::setUpApplication();
    zarn::setUpDesktopIdentity();
    TForm1 form1;
    form1.show();
    return QApplication::exec();
}
