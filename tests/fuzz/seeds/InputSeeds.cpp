// Seeds of the input readers: the save part and an input file of every line kind.
#include "Seeds.h"
#include "core/stream/MemoryStream.h"
#include "input/InputManager.h"
#include "input/InputVirtualDevices.h"

namespace qm::fuzz {

void writeInputSeeds(Seeds& seeds)
{
    InputManager input;
    input.virtualDevices().button.handler(1) = "onAction";
    input.virtualDevices().cursor.active = true;
    MemoryStream out;
    if (input.write(out) < 0)
        seeds.fail("input state");
    seeds.put("input_state", "state", bytesOf(out));
    seeds.put("input_file", "every_kind.txt",
              "init joystick attach Pad 0x14 2 12\n"
              "init detach mouse\n"
              "1 key down KEY_W\n"
              "2 mouse move -4 7\n"
              "3 mouse button 0 down\n"
              "4 wheel -120\n"
              "5 joystick 0 button 3 up\n"
              "6 text \"h\\\"i \xC3\xA9\"\n"
              "7 focus lost\n");
}

} // namespace qm::fuzz
