# The two commands: `make run` builds and starts the browser; `make test` builds it and runs
# every test. Both install what they need first (Debian 12; root or sudo).
.PHONY: all setup build run test clean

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

clean:
	rm -rf build
