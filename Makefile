# The two commands: `make run` builds and starts the browser; `make test` builds it and runs
# every test. Both install what they need first (Debian 12; root or sudo). `make dev` runs the
# browser against the loopback stand-in of the service and its accounts (devservice/).
.PHONY: all setup build run dev test typings fuzz clean

all: build

setup:
	@tools/setup.sh

build: setup
	@cmake -S . -B build -G Ninja >/dev/null
	@ninja -C build vessaro

run: build
	@tools/with-display.sh build/vessaro

# Builds build/dev against the stand-in on 127.0.0.1:8600, starts it, runs the browser with its
# own profile (build/dev/profile) and stops the stand-in when the browser exits.
dev: setup
	@tools/dev.sh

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
