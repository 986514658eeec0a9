# The two commands: `make run` builds and starts the browser; `make test` builds it and runs
# every test. Both install what they need first (Debian 12; root or sudo).
.PHONY: all setup build run test typings fuzz clean

all: build

setup:
	@tools/setup.sh

build: setup
	@cmake -S . -B build -G Ninja >/dev/null
	@ninja -C build vessaro

run: build
	@tools/with-display.sh build/vessaro

test: setup
	@tools/test.sh

# Regenerates the chrome's command typings from the native command table.
typings:
	@cmake -S . -B build -G Ninja >/dev/null
	@ninja -C build typings

# Builds the fuzz targets with clang and runs each for FUZZ_SECONDS (default 60).
fuzz: setup
	@tools/fuzz.sh

clean:
	rm -rf build
