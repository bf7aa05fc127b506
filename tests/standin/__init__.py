"""Stand-ins for the vendor's services and toolchain. They share no code with the program."""
