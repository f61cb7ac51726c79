# One entry point over CMake (the shell) and npm (the web client, the test
# backend and the end-to-end tests).
BUILD_DIR ?= build
WEB_SOURCES := $(shell find web -type f -not -path '*/node_modules/*' 2>/dev/null) package-lock.json

.PHONY: build run test bench fuzz bootstrap clean

bootstrap:
	@scripts/bootstrap.sh

web-build/index.html: $(WEB_SOURCES) | bootstrap
	@npm run --silent build

build: bootstrap web-build/index.html
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_DIR) -- --quiet

run: build
	@scripts/run.sh

test: build
	@scripts/test-all.sh

bench: build
	@scripts/bench.sh

fuzz:
	@BOOTSTRAP_FUZZ=1 scripts/bootstrap.sh
	@scripts/fuzz.sh

clean:
	rm -rf $(BUILD_DIR) build-fuzz web-build
