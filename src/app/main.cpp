#include "app/DravellinApp.h"

int main(int argc, char** argv)
{
    kestrune::CDravellinApp app(argc, argv);
    return app.Run();
}
