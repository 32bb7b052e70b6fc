/*
 * Builds the application object and exits with the code Run returns.
 */
#include "app/KestruneApp.h"

int main(int argc, char** argv)
{
    kestrune::KestruneApp app(argc, argv);
    return app.Run();
}
