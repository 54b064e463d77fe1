// The ceiling the regatta server is measured against: the least a durable report server does on
// the same library and store. GET /report?b=BOAT&lat=..&lon=.. queues one row; one writer thread
// commits every queued row in one transaction (WAL, synchronous=FULL) and only then are they
// answered "st=ok". No validation, no signatures, no ranking.
//
//   bench_ceiling_server DB PORT [CERT KEY]     (with CERT and KEY it speaks HTTPS)

#include <httplib.h>
#include <signal.h>
#include <sqlite3.h>

#include <condition_variable>
#include <cstdlib>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct TRow {
  std::string fBoat;
  double fLat, fLon;
  std::promise<void> fDone;
};

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::cerr << "usage: bench_ceiling_server DB PORT [CERT KEY]\n";
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  sqlite3* db = nullptr;
  if (sqlite3_open(argv[1], &db) != SQLITE_OK) return 1;
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
               "CREATE TABLE IF NOT EXISTS reports (boat TEXT, lat REAL, lon REAL)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO reports VALUES (?,?,?)", -1, &insert, nullptr);
  std::mutex m;
  std::condition_variable cv;
  std::vector<TRow*> queue;
  std::thread writer([&] {
    for (;;) {
      std::vector<TRow*> batch;
      {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return !queue.empty(); });
        batch.swap(queue);
      }
      sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
      for (TRow* r : batch) {
        sqlite3_bind_text(insert, 1, r->fBoat.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 2, r->fLat);
        sqlite3_bind_double(insert, 3, r->fLon);
        sqlite3_step(insert);
        sqlite3_reset(insert);
      }
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      for (TRow* r : batch) r->fDone.set_value();
    }
  });
  std::unique_ptr<httplib::Server> server;
  if (argc == 5) {
    server = std::make_unique<httplib::SSLServer>(argv[3], argv[4]);
  } else {
    server = std::make_unique<httplib::Server>();
  }
  server->new_task_queue = [] { return new httplib::ThreadPool(512); };
  server->set_tcp_nodelay(true);
  server->set_keep_alive_max_count(100000);
  server->Get("/report", [&](const httplib::Request& req, httplib::Response& res) {
    TRow row{req.get_param_value("b"), std::atof(req.get_param_value("lat").c_str()),
             std::atof(req.get_param_value("lon").c_str()), {}};
    std::future<void> done = row.fDone.get_future();
    {
      std::lock_guard<std::mutex> lock(m);
      queue.push_back(&row);
    }
    cv.notify_one();
    done.wait();
    res.set_content("st=ok\r\n", "text/plain");
  });
  server->Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("ceiling\n", "text/plain");
  });
  server->listen("127.0.0.1", std::atoi(argv[2]));
  writer.detach();
  return 0;
}
