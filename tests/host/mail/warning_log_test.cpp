#include "host/mail/warning_log.hpp"

#include <gtest/gtest.h>
