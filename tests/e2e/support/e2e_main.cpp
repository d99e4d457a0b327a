#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
  // The plug-in writes its messages in the locale's encoding on POSIX; the
  // tests expect UTF-8 whatever the machine's own locale is.
  std::setlocale(LC_ALL, "C.UTF-8");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
