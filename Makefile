# The two commands a new user needs; both set up the machine first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build setup configure clean

setup:
	scripts/setup

configure: setup
	cmake -S . -B $(BUILD_DIR) -G Ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/install/KALVORA

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
