// Tavrin Utility 2: lists the contents of a folder in a window.
#include <string>
#include <utility>

#include "app/TavrinApplication.h"
#include "lister/TimeSeparator.h"
#include "window/MainWindow.h"

int main(int argc, char** argv) {
    // Creating the application also applies the user's locale (setlocale).
    tavrin::TavrinApplication application(argc, argv);
    application.setWindowIcon(tavrin::LoadApplicationIcon());
    // Read once: a change of the regional settings while running changes nothing.
    std::string timeSeparator = tavrin::ReadLocaleTimeSeparator();

    TtavForm1 tavForm1(std::move(timeSeparator));
    tavForm1.show();
    application.exec();
    return 0;
}
