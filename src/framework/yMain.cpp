/*
 * Takes the process through one framework lifetime, with the instance pointer set only between
 * construction and deletion.
 */
#include "framework/yMain.h"

#include <new>

#include "core/yLog.h"
#include "framework/yAppConfig.h"
#include "framework/yFramework.h"
#include "gfx/yMessageBox.h"

int yMain(int argc, char** argv) {
    if (appConfig.preStart && !appConfig.preStart()) return 0;

    // The constructor either returns a working framework or ends the process.
    yFramework* framework = new (std::nothrow) yFramework;
    if (!framework) {
        yLog("yMain, no memory for the framework!");
        yMessageBox::Show(yMessageBox::kStartupTitle, "The program cannot start: there is not enough memory.");
        return -1;
    }
    // Instance() stays null throughout the constructor; Run creates the application, which may
    // need it.
    yFramework::SetInstance(framework);
    framework->SetArguments(argc, argv);
    framework->Run();
    // The pointer is cleared only afterwards, so Instance() still returns this object during
    // Teardown.
    delete framework;
    yFramework::SetInstance(nullptr);
    return 0;
}
