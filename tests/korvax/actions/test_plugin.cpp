// A plug-in library for the tests: DBReceive writes what it was handed into
// the std::string that user value A points to, and asks to stop (result 0)
// at the position user value B names.

#include <cstdint>
#include <string>

extern "C" __attribute__((visibility("default"))) int32_t DBReceive(intptr_t userValueA, intptr_t userValueB,
                                                                   int32_t position, int32_t count,
                                                                   int32_t fieldCount, int32_t* types,
                                                                   int32_t* decimals, char** names, char** values)
{
    std::string& log = *reinterpret_cast<std::string*>(userValueA);
    log += std::to_string(position) + "/" + std::to_string(count) + ":";
    for (int32_t i = 0; i < fieldCount; ++i)
        log += std::string(" ") + names[i] + "(" + std::to_string(types[i]) + "," + std::to_string(decimals[i])
               + ")=" + values[i];
    log += "\n";
    return position == static_cast<int32_t>(userValueB) ? 0 : 1;
}
