// Everything of the engine's public interface.
#pragma once

#include "yrq_app.h"
#include "yrq_browser.h"
#include "yrq_client.h"
#include "yrq_command_line.h"
#include "yrq_cookie.h"
#include "yrq_dom.h"
#include "yrq_frame.h"
#include "yrq_message_router.h"
#include "yrq_process_message.h"
#include "yrq_request.h"
#include "yrq_scheme.h"
#include "yrq_stream.h"
#include "yrq_task.h"
#include "yrq_types.h"
#include "yrq_v8.h"
#include "yrq_values.h"
