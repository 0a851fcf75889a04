#include "Command.h"

namespace zarn {

// Each defined in its own file in commands/.
Command listCommand();
Command exportCommand();
Command importCommand();
Command extractCommand();
Command packCommand();

const std::vector<Command>& restextCommands() {
    static const std::vector<Command> commands = {
        listCommand(), exportCommand(), importCommand(), extractCommand(), packCommand(),
    };
    return commands;
}

}  // namespace zarn
