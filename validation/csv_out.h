// A CSV file written row by row: texts as given, numbers with enough digits to read back.
#pragma once

#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace validation {

class CsvOut {
 public:
  CsvOut(const std::string& path, std::initializer_list<const char*> header) : out_(path), path_(path) {
    if (!out_) throw std::runtime_error("cannot write " + path);
    for (const char* h : header) *this << std::string(h);
    end_row();
  }
  CsvOut& operator<<(const std::string& text) {
    separate();
    out_ << text;
    return *this;
  }
  CsvOut& operator<<(const char* text) { return *this << std::string(text); }
  CsvOut& operator<<(double v) {
    separate();
    if (std::isfinite(v)) {
      char cell[32];
      std::snprintf(cell, sizeof cell, "%.10g", v);
      out_ << cell;
    }  // an empty cell: no value
    return *this;
  }
  void end_row() {
    out_ << '\n';
    first_ = true;
    if (!out_) throw std::runtime_error("cannot write " + path_);
  }

 private:
  void separate() {
    if (!first_) out_ << ',';
    first_ = false;
  }
  std::ofstream out_;
  std::string path_;
  bool first_ = true;
};

}  // namespace validation
