#pragma once

// The SDK's callback interfaces together.
#include "platform/physics/ContactReport.h"
#include "platform/physics/ControllerHitReport.h"
#include "platform/physics/OutputStream.h"
#include "platform/physics/TriggerReport.h"
