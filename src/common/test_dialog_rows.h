#pragma once
#include <string>

// Where the parts that outlive a receiver connection (the SNTP server and
// client) put their rows: the open test dialog of the connection, if any.
class TestDialogRows {
 public:
  virtual ~TestDialogRows() = default;
  virtual bool TestDialogShown() const = 0;
  virtual void AddTestDialogRow(const std::string& row) = 0;
};
