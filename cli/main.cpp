// restext: the texts of RES containers for translation tools, from the command line.
// The commands are in commands/, one file each; Restext.cpp plans and runs them.

#include <iostream>

#include "ProgramEnvironment.h"
#include "Restext.h"

int main(int argc, char** argv) {
    try {
        zarn::prepareStandardStreams();
        return zarn::runRestext(zarn::commandLineArguments(argc, argv));
    } catch (const std::exception& error) {
        std::cerr << "restext: " << error.what() << '\n';
        return zarn::kFileFailed;
    }
}
