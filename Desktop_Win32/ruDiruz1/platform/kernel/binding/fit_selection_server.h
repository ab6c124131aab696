// The server of a selection of several items: one data server per selected
// item, in selection order. Asked where its data comes from, it answers
// itself as a selection while it holds more than one.
#pragma once

#include "platform/kernel/binding/fit_client.h"

class Fit_selection_server : public CFitServer {
public:
  Fit_selection_server() : CFitServer(1, -1, 0, 0, 0) {}

  int get_data_server(CFitClient*& server) override {
    if (data_server_count() > 1) {
      server = this;
      return 2;
    }
    return CFitClient::get_data_server(server);
  }
};
