# One entry point over CMake (the shell) and npm (the web client, the test
# backend and the end-to-end tests).
BUILD_DIR ?= build
WEB_SOURCES := $(shell find web -type f -not -path '*/node_modules/*' 2>/dev/null) package-lock.json

# The build settings (README): read from the environment when the web client is
# built. Their values are kept beside the build; a value that differs from the
# kept one rewrites the file, which makes the web client (and through its export
# the shell's asset table) older than it and so rebuilt. CMake reads
# API_BASE_URL itself at every configure.
BUILD_SETTINGS := API_BASE_URL PINNED_BARCODE_KEYS AUTHENTICATOR_ENTE_URL AUTHENTICATOR_GOOGLE_URL
SETTINGS_FILE := $(BUILD_DIR)/build-settings
settings_now := $(foreach name,$(BUILD_SETTINGS),$(name)=$(value $(name));)
ifneq ($(settings_now),$(file <$(SETTINGS_FILE)))
$(shell mkdir -p $(BUILD_DIR))
$(file >$(SETTINGS_FILE),$(settings_now))
endif

.PHONY: build run test bench fuzz bootstrap clean

bootstrap:
	@scripts/bootstrap.sh

# Only the end-to-end tests build the client with stand-ins or into another folder.
web-build/index.html: $(WEB_SOURCES) $(SETTINGS_FILE) | bootstrap
	@env -u OP_TALK_FAKES -u OP_WEB_OUT_DIR npm run --silent build

build: bootstrap web-build/index.html
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_DIR) -- --quiet

run: build
	@BUILD_DIR=$(BUILD_DIR) scripts/run.sh

test: build
	@scripts/test-all.sh

bench: build
	@scripts/bench.sh

fuzz:
	@BOOTSTRAP_FUZZ=1 scripts/bootstrap.sh
	@scripts/fuzz.sh

clean:
	rm -rf $(BUILD_DIR) build-fuzz web-build
