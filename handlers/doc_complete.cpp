/*
 * Defines the one flag table that the page process's handlers share.
 */
#include "handlers/doc_complete.h"

DocComplate docComplete;
