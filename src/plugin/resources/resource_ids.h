/* Resource ids, shared by the resource script and the code. */
#pragma once

#define IDI_CORVALITH_PLUGIN 129
#define IDI_CORVALITH_TRANSLATOR 131
