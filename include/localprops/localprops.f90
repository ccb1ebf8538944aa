! localprops host interface for Fortran: module localprops.
!
! The Fortran counterpart of localprops/host_abi.h: named constants, the handshake record and the
! host objects as interoperable derived types, and bind(C) interfaces for every export of
! liblocalprops.so under its exported name. Compile this file with your program and link
! liblocalprops.so (CMake: target localprops::fortran).
!
! Host objects. The module calls a host object through its first word, which points at a table
! of procedure addresses, one per operation in declaration order, each called with the object's
! address first. In Fortran an object is a derived type whose only component, vtbl, holds
! c_loc of its table (a *Vtbl type whose components are c_funloc of procedures with the
! abstract interfaces below). Give both the target attribute and keep them alive (save or module
! variables) for as long as the module may call them.
!
! Procedure-side calling convention: every argument by reference, integers integer(c_int64_t)
! (the unit-conversion flags integer(c_int32_t)), reals real(c_double); a text is a blank-padded
! character field whose length follows all other arguments by value. An integer input of an
! LM55IF_ entry point is an integer(c_int64_t) in its 8-byte slot of the real input vector: put
! it there with transfer(value, 0.0_c_double); a text fills consecutive slots likewise.
module localprops
  use, intrinsic :: iso_c_binding, only: c_char, c_double, c_funptr, c_int16_t, c_int32_t, c_int64_t, &
      c_int8_t, c_ptr
  implicit none
  private :: c_char, c_double, c_funptr, c_int16_t, c_int32_t, c_int64_t, c_int8_t, c_ptr

  ! ---- Results of the handshake's COM-style calls, message severities ------------------------
  integer(c_int32_t), parameter :: LP_S_OK = 0_c_int32_t
  integer(c_int32_t), parameter :: LP_E_FAIL = -2147467259_c_int32_t      ! 0x80004005
  integer(c_int32_t), parameter :: LP_SEVERITY_ERROR = -1_c_int32_t       ! the call failed or was refused
  integer(c_int32_t), parameter :: LP_SEVERITY_INFO = 0_c_int32_t         ! a warning or a diagnostic print
  integer(c_int32_t), parameter :: LP_SEVERITY_OPTION_REFUSED = -1610547201_c_int32_t  ! 0xA000FFFF
  integer(c_int32_t), parameter :: LP_STRING_LIST_FIELD = 41_c_int32_t    ! width of a GetStrings buffer

  ! ---- Status words (argument 7 of every entry point) ----------------------------------------
  ! Parameter procedures set LP_STATUS_OK on entry and raise it to LP_STATUS_WARNING after a
  ! warning; evaluation and stage procedures leave the host's value on success. LP_STATUS_FAILED
  ! always means the call failed or was refused, with a message saying why.
  integer(c_int64_t), parameter :: LP_STATUS_OK = 1_c_int64_t
  integer(c_int64_t), parameter :: LP_STATUS_WARNING = 2_c_int64_t
  integer(c_int64_t), parameter :: LP_STATUS_FAILED = 4_c_int64_t

  ! ---- Call phase of the parameter procedures (argument 14, ICALL) --------------------------
  integer(c_int64_t), parameter :: LP_ICALL_NORMAL = 0_c_int64_t   ! refit and overwrite (any value but 1, 2)
  integer(c_int64_t), parameter :: LP_ICALL_PRECALL = 1_c_int64_t  ! fit and create a new data set
  integer(c_int64_t), parameter :: LP_ICALL_RELEASE = 2_c_int64_t  ! release every data set
  integer(c_int64_t), parameter :: LP_ICALL_LOCATE = 99_c_int64_t  ! GPLAWS only: find or reserve the block

  ! ---- Call mode of the evaluation and stage procedures (argument 14) -----------------------
  ! Any other mode (the host's precall and release phases, 1 and 2, included) computes nothing.
  integer(c_int64_t), parameter :: LP_MODE_VALUES = 0_c_int64_t
  integer(c_int64_t), parameter :: LP_MODE_DERIVATIVES = 3_c_int64_t
  integer(c_int64_t), parameter :: LP_MODE_VALUES_AND_DERIVATIVES = 4_c_int64_t

  ! ---- Solver options the module asks for (the options handler's Request) ------------------
  ! Request returns LP_OPTION_ANSWERED after setting the answer, LP_OPTION_NOT_ANSWERED for a
  ! code it does not answer. Each code is read through one answer, the integer or the real one.
  integer(c_int32_t), parameter :: LP_OPTION_ANSWERED = 0_c_int32_t
  integer(c_int32_t), parameter :: LP_OPTION_NOT_ANSWERED = -1_c_int32_t
  ! 18, integer: the variant of the integration method of code 37.
  integer(c_int32_t), parameter :: LP_OPTION_INTEGRATOR_VARIANT = 18_c_int32_t
  integer(c_int32_t), parameter :: LP_INTEGRATOR_VARIANT_GEAR_11_1 = 4_c_int32_t  ! refused with the Gear family
  ! 30, integer: procedure tearing; local properties need "update" or "start".
  integer(c_int32_t), parameter :: LP_OPTION_PROCEDURE_TEARING = 30_c_int32_t
  integer(c_int32_t), parameter :: LP_TEARING_NONE = 0_c_int32_t      ! refuses local properties
  integer(c_int32_t), parameter :: LP_TEARING_UPDATE = 1_c_int32_t    ! "update"
  integer(c_int32_t), parameter :: LP_TEARING_START = 2_c_int32_t     ! "start"
  integer(c_int32_t), parameter :: LP_TEARING_COMPLETE = 3_c_int32_t  ! refuses local properties
  ! 31, real: the simulation time t; t > 0 selects the tolerances of codes 42 and 36, else 33 and 34.
  integer(c_int32_t), parameter :: LP_OPTION_TIME = 31_c_int32_t
  ! 33 and 34, real: relative and absolute refresh tolerance while t <= 0.
  integer(c_int32_t), parameter :: LP_OPTION_RELATIVE_TOLERANCE_INITIAL = 33_c_int32_t
  integer(c_int32_t), parameter :: LP_OPTION_ABSOLUTE_TOLERANCE_INITIAL = 34_c_int32_t
  ! 35, integer: the solution mode; LP_SOLUTION_MODE_NO_RELAXATION switches off the K-value
  ! relaxation of pFlash2_par, pFlash3_par and flash3_par.
  integer(c_int32_t), parameter :: LP_OPTION_SOLUTION_MODE = 35_c_int32_t
  integer(c_int32_t), parameter :: LP_SOLUTION_MODE_NO_RELAXATION = 4_c_int32_t
  ! 36 and 42, real: absolute and relative refresh tolerance while t > 0.
  integer(c_int32_t), parameter :: LP_OPTION_ABSOLUTE_TOLERANCE = 36_c_int32_t
  integer(c_int32_t), parameter :: LP_OPTION_RELATIVE_TOLERANCE = 42_c_int32_t
  ! 37, integer: the integration method; with LP_INTEGRATION_GEAR_FAMILY the module also asks
  ! code 18. Every other value is accepted; their meaning is the host's (1, the built-in answer,
  ! is the implicit Euler method of the example host lpsim).
  integer(c_int32_t), parameter :: LP_OPTION_INTEGRATION_METHOD = 37_c_int32_t
  integer(c_int32_t), parameter :: LP_INTEGRATION_IMPLICIT_EULER = 1_c_int32_t
  integer(c_int32_t), parameter :: LP_INTEGRATION_GEAR_FAMILY = 5_c_int32_t
  ! 38, integer: the tear update method; local properties need "direct".
  integer(c_int32_t), parameter :: LP_OPTION_TEAR_UPDATE = 38_c_int32_t
  integer(c_int32_t), parameter :: LP_TEAR_UPDATE_DIRECT = 1_c_int32_t

  ! ---- Host objects ---------------------------------------------------------------------------
  ! Receives finished message lines: PrintLine, then EndMessage once per message.
  type, bind(C) :: MessageSinkVtbl
    type(c_funptr) :: PrintLine   ! procedure(lp_print_line)
    type(c_funptr) :: EndMessage  ! procedure(lp_end_message)
  end type MessageSinkVtbl
  type, bind(C) :: MessageSink
    type(c_ptr) :: vtbl           ! c_loc of a MessageSinkVtbl
  end type MessageSink

  ! Answers solver option requests.
  type, bind(C) :: ZRVOptionsHandlerVtbl
    type(c_funptr) :: Request     ! procedure(lp_request)
  end type ZRVOptionsHandlerVtbl
  type, bind(C) :: ZRVOptionsHandler
    type(c_ptr) :: vtbl           ! c_loc of a ZRVOptionsHandlerVtbl
  end type ZRVOptionsHandler

  ! COM IUnknown layout.
  type, bind(C) :: ServiceProviderVtbl
    type(c_funptr) :: QueryInterface  ! procedure(lp_query_interface)
    type(c_funptr) :: AddRef          ! procedure(lp_add_ref)
    type(c_funptr) :: Release         ! procedure(lp_release)
  end type ServiceProviderVtbl
  type, bind(C) :: ServiceProvider
    type(c_ptr) :: vtbl
  end type ServiceProvider

  ! IUnknown followed by GetStrings: fills count buffers of LP_STRING_LIST_FIELD characters.
  type, bind(C) :: StringListServiceVtbl
    type(c_funptr) :: QueryInterface
    type(c_funptr) :: AddRef
    type(c_funptr) :: Release
    type(c_funptr) :: GetStrings      ! procedure(lp_get_strings)
  end type StringListServiceVtbl
  type, bind(C) :: StringListService
    type(c_ptr) :: vtbl
  end type StringListService

  ! An interface identifier (the C fields are unsigned; the same bits here).
  type, bind(C) :: LpGuid
    integer(c_int32_t) :: data1
    integer(c_int16_t) :: data2
    integer(c_int16_t) :: data3
    integer(c_int8_t) :: data4(8)
  end type LpGuid
  ! {AA68DE17-495F-4ED4-A57A-30BFFB20ABC7}
  type(LpGuid), parameter :: LP_IID_STRING_LIST_SERVICE = LpGuid(-1435967977_c_int32_t, 18783_c_int16_t, &
      20180_c_int16_t, [-91_c_int8_t, 122_c_int8_t, 48_c_int8_t, -65_c_int8_t, -5_c_int8_t, 32_c_int8_t, &
      -85_c_int8_t, -57_c_int8_t])

  ! ---- Handshake ------------------------------------------------------------------------------
  ! The record a host passes to WXInitialize: c_loc of its objects (or c_null_ptr). Version 1, 2
  ! or 3; the service provider is read from version 2 on.
  type, bind(C) :: DLLInitializationData
    integer(c_int32_t) :: version
    type(c_ptr) :: printSink        ! c_loc of a MessageSink
    type(c_ptr) :: optionsHandler   ! c_loc of a ZRVOptionsHandler
    type(c_ptr) :: serviceProvider  ! c_loc of a ServiceProvider
  end type DLLInitializationData

  ! ---- The operations of the host objects, as the module calls them --------------------------
  abstract interface
    ! One finished line: NUL-terminated, no line break.
    subroutine lp_print_line(self, text) bind(C)
      import :: c_char, c_ptr
      type(c_ptr), value :: self
      character(kind=c_char), intent(in) :: text(*)
    end subroutine lp_print_line
    ! The message just printed is complete.
    subroutine lp_end_message(self, severity) bind(C)
      import :: c_int32_t, c_ptr
      type(c_ptr), value :: self
      integer(c_int32_t), value :: severity
    end subroutine lp_end_message
    ! Sets integer_value or real_value (text may be set to c_loc of a NUL-terminated text the
    ! handler keeps) and returns LP_OPTION_ANSWERED, or returns LP_OPTION_NOT_ANSWERED.
    function lp_request(self, code, integer_value, real_value, text) result(answered) bind(C)
      import :: c_double, c_int32_t, c_ptr
      type(c_ptr), value :: self
      integer(c_int32_t), value :: code
      integer(c_int32_t), intent(inout) :: integer_value
      real(c_double), intent(inout) :: real_value
      type(c_ptr), intent(inout) :: text
      integer(c_int32_t) :: answered
    end function lp_request
    function lp_query_interface(self, iid, interface) result(hresult) bind(C)
      import :: c_int32_t, c_ptr, LpGuid
      type(c_ptr), value :: self
      type(LpGuid), intent(in) :: iid
      type(c_ptr), intent(out) :: interface
      integer(c_int32_t) :: hresult
    end function lp_query_interface
    function lp_add_ref(self) result(count) bind(C)
      import :: c_int32_t, c_ptr
      type(c_ptr), value :: self
      integer(c_int32_t) :: count
    end function lp_add_ref
    function lp_release(self) result(count) bind(C)
      import :: c_int32_t, c_ptr
      type(c_ptr), value :: self
      integer(c_int32_t) :: count
    end function lp_release
    ! texts: count addresses of buffers of LP_STRING_LIST_FIELD characters.
    function lp_get_strings(self, selector, count, texts) result(hresult) bind(C)
      import :: c_int32_t, c_ptr
      type(c_ptr), value :: self
      integer(c_int32_t), value :: selector, count
      type(c_ptr), intent(in) :: texts(*)
      integer(c_int32_t) :: hresult
    end function lp_get_strings

    ! The fourteen addresses every LM55IF_ entry point takes: 1 input vector (8-byte slots),
    ! 2 input-size list, 3 output vector, 4 output-size list, 5 input-offset list (1-based),
    ! 6 output-offset list (1-based), 7 status (in/out), 8 host call record, 9 procedure state
    ! vector, 10 reserved, 11 derivative array (column-major, one row per scalar output, one
    ! column per scalar input), 12 leading dimension, 13 reserved, 14 call phase (ICALL or call
    ! mode). Parameter procedures may write current-state values back into input slots. Where a
    ! procedure reads no list, pass any array.
    subroutine LM55IF_Procedure(inputs, input_sizes, outputs, output_sizes, input_offsets, output_offsets, &
        status, host_call_record, state, reserved10, derivs, leading_dim, reserved13, call_phase) bind(C)
      import :: c_double, c_int64_t
      real(c_double), intent(inout) :: inputs(*)
      integer(c_int64_t), intent(in) :: input_sizes(*)
      real(c_double), intent(inout) :: outputs(*)
      integer(c_int64_t), intent(in) :: output_sizes(*), input_offsets(*), output_offsets(*)
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: host_call_record
      real(c_double), intent(inout) :: state(*)
      integer(c_int64_t), intent(in) :: reserved10
      real(c_double), intent(inout) :: derivs(*)
      integer(c_int64_t), intent(in) :: leading_dim, reserved13, call_phase
    end subroutine LM55IF_Procedure
  end interface

  ! ---- Host entry points ---------------------------------------------------------------------
  ! Evaluation procedures (call mode LP_MODE_...).
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPP0KX") :: LM55IF_GPP0KX  ! pKValues
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPP0KW") :: LM55IF_GPP0KW  ! pKValues_Wat
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPPKLL") :: LM55IF_GPPKLL  ! pKllValues
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPPKLW") :: LM55IF_GPPKLW  ! pKlwValues
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPPLEX") :: LM55IF_GPPLEX  ! pEnth_Mol_Liq
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPPVEX") :: LM55IF_GPPVEX  ! pEnth_Mol_Vap
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPPWEX") :: LM55IF_GPPWEX  ! pEnth_Mol_Wat
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPPLDX") :: LM55IF_GPPLDX  ! pDens_Mass_Liq
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPPVMX") :: LM55IF_GPPVMX  ! pDens_mole_vap
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPPWDX") :: LM55IF_GPPWDX  ! pDens_Mass_Wat
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPP0WX") :: LM55IF_GPP0WX  ! pMolweight
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPPLSX") :: LM55IF_GPPLSX  ! pEntr_Mol_Liq
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPPVSX") :: LM55IF_GPPVSX  ! pEntr_Mol_Vap
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPPWSX") :: LM55IF_GPPWSX  ! pEntr_Mol_Wat

  ! Parameter procedures (ICALL LP_ICALL_...).
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPL2PF") :: LM55IF_GPL2PF  ! pFlash2_par
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPL2PW") :: LM55IF_GPL2PW  ! pFlash2w_par
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPLLPR") :: LM55IF_GPLLPR  ! pLiquid_par
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPLVPR") :: LM55IF_GPLVPR  ! pVapor_par
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPLWPR") :: LM55IF_GPLWPR  ! pWat_par
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPL3PF") :: LM55IF_GPL3PF  ! pFlash3_par
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPLLLE") :: LM55IF_GPLLLE  ! pLLE_par
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPL3PFKC") :: LM55IF_GPL3PFKC  ! flash3_par
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPLLWE") :: LM55IF_GPLLWE  ! pLWE_par
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPLLLEKC") :: LM55IF_GPLLLEKC  ! llekc_par
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPLLSP") :: LM55IF_GPLLSP  ! pLiq_Entr_par
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPLVSP") :: LM55IF_GPLVSP  ! pVap_Entr_par
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_GPLWSP") :: LM55IF_GPLWSP  ! pWat_Entr_par

  ! Equilibrium-stage procedures (call mode LP_MODE_...).
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_SPYKX") :: LM55IF_SPYKX  ! SPYKX
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_SPYKXD") :: LM55IF_SPYKXD  ! SPYKXD
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_SPYKXW") :: LM55IF_SPYKXW  ! SPYKXW
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_SPYKX_MURPHREE") :: LM55IF_SPYKX_MURPHREE  ! SPYKX_MURPHREE
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_SPYKX_MURPHREED") :: LM55IF_SPYKX_MURPHREED  ! SPYKX_MURPHREED
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_SPYKX_MURPHREEW") :: LM55IF_SPYKX_MURPHREEW  ! SPYKX_MURPHREEW
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_SPYKXL") :: LM55IF_SPYKXL  ! pyKx
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_SPYKX_MURPHREEL") :: LM55IF_SPYKX_MURPHREEL  ! pyKx
  procedure(LM55IF_Procedure), bind(C, name="LM55IF_SPPHASEF") :: LM55IF_SPPHASEF  ! SPPHASEF

  interface
    ! ---- Handshake ----------------------------------------------------------------------------
    ! Stores the host's objects. Returns 1, or 0 (nothing stored) for a bad version.
    function WXInitialize(record) result(stored) bind(C, name="WXInitialize")
      import :: c_int32_t, DLLInitializationData
      type(DLLInitializationData), intent(in) :: record
      integer(c_int32_t) :: stored
    end function WXInitialize
    ! The module's stored copy of the record (c_f_pointer it to a DLLInitializationData); all
    ! zero before any handshake.
    function GetDLLInitializationData() result(record) bind(C, name="GetDLLInitializationData")
      import :: c_ptr
      type(c_ptr) :: record
    end function GetDLLInitializationData
    ! Puts a fallback options handler (c_loc of a ZRVOptionsHandler, or c_null_ptr) behind the
    ! current one. Returns 1 when there was none before.
    function RegisterDummyOptionsHandler(handler) result(alone) bind(C, name="RegisterDummyOptionsHandler")
      import :: c_int32_t, c_ptr
      type(c_ptr), value :: handler
      integer(c_int32_t) :: alone
    end function RegisterDummyOptionsHandler
    ! Non-zero: option requests are answered from the module's built-in table, the host is not asked.
    subroutine GPLSETAH(use_builtin_answers) bind(C, name="GPLSETAH")
      import :: c_int64_t
      integer(c_int64_t), intent(in) :: use_builtin_answers
    end subroutine GPLSETAH

    ! ---- Unit conversions: direction 1 host to internal units, 2 internal to host; unit_set 1
    ! metric, 2 English (32-bit flags) ----------------------------------------------------------
    function GPAREA(value, direction, unit_set) result(converted) bind(C, name="GPAREA")
      import :: c_double, c_int32_t
      real(c_double), intent(in) :: value
      integer(c_int32_t), intent(in) :: direction, unit_set
      real(c_double) :: converted
    end function GPAREA
    function GPCP(value, direction, unit_set) result(converted) bind(C, name="GPCP")
      import :: c_double, c_int32_t
      real(c_double), intent(in) :: value
      integer(c_int32_t), intent(in) :: direction, unit_set
      real(c_double) :: converted
    end function GPCP
    function GPHFLO(value, direction, unit_set) result(converted) bind(C, name="GPHFLO")
      import :: c_double, c_int32_t
      real(c_double), intent(in) :: value
      integer(c_int32_t), intent(in) :: direction, unit_set
      real(c_double) :: converted
    end function GPHFLO
    function GPHTC(value, direction, unit_set) result(converted) bind(C, name="GPHTC")
      import :: c_double, c_int32_t
      real(c_double), intent(in) :: value
      integer(c_int32_t), intent(in) :: direction, unit_set
      real(c_double) :: converted
    end function GPHTC
    function GPLEN(value, direction, unit_set) result(converted) bind(C, name="GPLEN")
      import :: c_double, c_int32_t
      real(c_double), intent(in) :: value
      integer(c_int32_t), intent(in) :: direction, unit_set
      real(c_double) :: converted
    end function GPLEN
    function GPMASS(value, direction, unit_set) result(converted) bind(C, name="GPMASS")
      import :: c_double, c_int32_t
      real(c_double), intent(in) :: value
      integer(c_int32_t), intent(in) :: direction, unit_set
      real(c_double) :: converted
    end function GPMASS
    function GPMFLO(value, direction, unit_set) result(converted) bind(C, name="GPMFLO")
      import :: c_double, c_int32_t
      real(c_double), intent(in) :: value
      integer(c_int32_t), intent(in) :: direction, unit_set
      real(c_double) :: converted
    end function GPMFLO
    function GPMHOL(value, direction, unit_set) result(converted) bind(C, name="GPMHOL")
      import :: c_double, c_int32_t
      real(c_double), intent(in) :: value
      integer(c_int32_t), intent(in) :: direction, unit_set
      real(c_double) :: converted
    end function GPMHOL
    function GPMRHO(value, direction, unit_set) result(converted) bind(C, name="GPMRHO")
      import :: c_double, c_int32_t
      real(c_double), intent(in) :: value
      integer(c_int32_t), intent(in) :: direction, unit_set
      real(c_double) :: converted
    end function GPMRHO
    function GPPRES(value, direction, unit_set) result(converted) bind(C, name="GPPRES")
      import :: c_double, c_int32_t
      real(c_double), intent(in) :: value
      integer(c_int32_t), intent(in) :: direction, unit_set
      real(c_double) :: converted
    end function GPPRES
    function GPQHOL(value, direction, unit_set) result(converted) bind(C, name="GPQHOL")
      import :: c_double, c_int32_t
      real(c_double), intent(in) :: value
      integer(c_int32_t), intent(in) :: direction, unit_set
      real(c_double) :: converted
    end function GPQHOL
    function GPRHO(value, direction, unit_set) result(converted) bind(C, name="GPRHO")
      import :: c_double, c_int32_t
      real(c_double), intent(in) :: value
      integer(c_int32_t), intent(in) :: direction, unit_set
      real(c_double) :: converted
    end function GPRHO
    function GPSPH(value, direction, unit_set) result(converted) bind(C, name="GPSPH")
      import :: c_double, c_int32_t
      real(c_double), intent(in) :: value
      integer(c_int32_t), intent(in) :: direction, unit_set
      real(c_double) :: converted
    end function GPSPH
    function GPSPS(value, direction, unit_set) result(converted) bind(C, name="GPSPS")
      import :: c_double, c_int32_t
      real(c_double), intent(in) :: value
      integer(c_int32_t), intent(in) :: direction, unit_set
      real(c_double) :: converted
    end function GPSPS
    function GPCON(value, direction, unit_set) result(converted) bind(C, name="GPCON")
      import :: c_double, c_int32_t
      real(c_double), intent(in) :: value
      integer(c_int32_t), intent(in) :: direction, unit_set
      real(c_double) :: converted
    end function GPCON
    function GPVISC(value, direction, unit_set) result(converted) bind(C, name="GPVISC")
      import :: c_double, c_int32_t
      real(c_double), intent(in) :: value
      integer(c_int32_t), intent(in) :: direction, unit_set
      real(c_double) :: converted
    end function GPVISC
    function GPVOL(value, direction, unit_set) result(converted) bind(C, name="GPVOL")
      import :: c_double, c_int32_t
      real(c_double), intent(in) :: value
      integer(c_int32_t), intent(in) :: direction, unit_set
      real(c_double) :: converted
    end function GPVOL
    function GPTEMP(value, direction, unit_set) result(converted) bind(C, name="GPTEMP")
      import :: c_double, c_int32_t
      real(c_double), intent(in) :: value
      integer(c_int32_t), intent(in) :: direction, unit_set
      real(c_double) :: converted
    end function GPTEMP
    ! The gas constant in host units.
    function GPGASR(unit_set) result(constant) bind(C, name="GPGASR")
      import :: c_double, c_int32_t
      integer(c_int32_t), intent(in) :: unit_set
      real(c_double) :: constant
    end function GPGASR
    ! The offset from the host temperature scale to the absolute one.
    function GPTOFF(unit_set) result(constant) bind(C, name="GPTOFF")
      import :: c_double, c_int32_t
      integer(c_int32_t), intent(in) :: unit_set
      real(c_double) :: constant
    end function GPTOFF
    ! Prints the conversion error message for the routine named in the field (note the flag order).
    subroutine GPCERR(name, unit_set, direction, name_length) bind(C, name="GPCERR")
      import :: c_char, c_int32_t, c_int64_t
      character(kind=c_char), intent(in) :: name(*)
      integer(c_int32_t), intent(in) :: unit_set, direction
      integer(c_int64_t), value :: name_length
    end subroutine GPCERR

    ! ---- Procedure-side routines (arguments as in localprops/host_abi.h) ------------------------
    subroutine GPP0KX(T, P, dataset, phase, K, n, status, reserved1, derivs, leading_dim, reserved2, mode) &
        bind(C, name="GPP0KX")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T, P, dataset
      integer(c_int64_t), intent(in) :: phase
      real(c_double), intent(inout) :: K(*)
      integer(c_int64_t), intent(in) :: n
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: reserved1
      real(c_double), intent(inout) :: derivs(*)
      integer(c_int64_t), intent(in) :: leading_dim, reserved2, mode
    end subroutine GPP0KX

    subroutine GPP0KW(T, P, dataset, K, status, reserved1, derivs, leading_dim, reserved2, mode) &
        bind(C, name="GPP0KW")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T, P, dataset
      real(c_double), intent(inout) :: K
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: reserved1
      real(c_double), intent(inout) :: derivs(*)
      integer(c_int64_t), intent(in) :: leading_dim, reserved2, mode
    end subroutine GPP0KW

    subroutine GPPKLL(T, dataset, K, n, status, reserved1, derivs, leading_dim, reserved2, mode) &
        bind(C, name="GPPKLL")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T, dataset
      real(c_double), intent(inout) :: K(*)
      integer(c_int64_t), intent(in) :: n
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: reserved1
      real(c_double), intent(inout) :: derivs(*)
      integer(c_int64_t), intent(in) :: leading_dim, reserved2, mode
    end subroutine GPPKLL

    subroutine GPPKLW(T, dataset, K, status, reserved1, derivs, leading_dim, reserved2, mode) &
        bind(C, name="GPPKLW")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T, dataset
      real(c_double), intent(inout) :: K
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: reserved1
      real(c_double), intent(inout) :: derivs(*)
      integer(c_int64_t), intent(in) :: leading_dim, reserved2, mode
    end subroutine GPPKLW

    subroutine GPPLEX(T, z, n, dataset, phase, H, status, reserved1, derivs, leading_dim, reserved2, mode) &
        bind(C, name="GPPLEX")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: z(*)
      integer(c_int64_t), intent(in) :: n
      real(c_double), intent(in) :: dataset
      integer(c_int64_t), intent(in) :: phase
      real(c_double), intent(inout) :: H
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: reserved1
      real(c_double), intent(inout) :: derivs(*)
      integer(c_int64_t), intent(in) :: leading_dim, reserved2, mode
    end subroutine GPPLEX

    subroutine GPPVEX(T, P, z, n, dataset, H, status, reserved1, derivs, leading_dim, reserved2, mode) &
        bind(C, name="GPPVEX")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T, P
      real(c_double), intent(in) :: z(*)
      integer(c_int64_t), intent(in) :: n
      real(c_double), intent(in) :: dataset
      real(c_double), intent(inout) :: H
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: reserved1
      real(c_double), intent(inout) :: derivs(*)
      integer(c_int64_t), intent(in) :: leading_dim, reserved2, mode
    end subroutine GPPVEX

    subroutine GPPWEX(T, dataset, H, status, reserved1, derivs, leading_dim, reserved2, mode) &
        bind(C, name="GPPWEX")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T, dataset
      real(c_double), intent(inout) :: H
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: reserved1
      real(c_double), intent(inout) :: derivs(*)
      integer(c_int64_t), intent(in) :: leading_dim, reserved2, mode
    end subroutine GPPWEX

    subroutine GPPLDX(T, dataset, phase, rho, status, reserved1, derivs, leading_dim, reserved2, mode) &
        bind(C, name="GPPLDX")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T, dataset
      integer(c_int64_t), intent(in) :: phase
      real(c_double), intent(inout) :: rho
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: reserved1
      real(c_double), intent(inout) :: derivs(*)
      integer(c_int64_t), intent(in) :: leading_dim, reserved2, mode
    end subroutine GPPLDX

    subroutine GPPVMX(T, P, dataset, rho, status, reserved1, derivs, leading_dim, reserved2, mode) &
        bind(C, name="GPPVMX")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T, P, dataset
      real(c_double), intent(inout) :: rho
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: reserved1
      real(c_double), intent(inout) :: derivs(*)
      integer(c_int64_t), intent(in) :: leading_dim, reserved2, mode
    end subroutine GPPVMX

    subroutine GPPWDX(T, dataset, rho, status, reserved1, derivs, leading_dim, reserved2, mode) &
        bind(C, name="GPPWDX")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T, dataset
      real(c_double), intent(inout) :: rho
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: reserved1
      real(c_double), intent(inout) :: derivs(*)
      integer(c_int64_t), intent(in) :: leading_dim, reserved2, mode
    end subroutine GPPWDX

    subroutine GPP0WX(z, n, dataset, mw, status, reserved1, derivs, leading_dim, reserved2, mode) &
        bind(C, name="GPP0WX")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: z(*)
      integer(c_int64_t), intent(in) :: n
      real(c_double), intent(in) :: dataset
      real(c_double), intent(inout) :: mw
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: reserved1
      real(c_double), intent(inout) :: derivs(*)
      integer(c_int64_t), intent(in) :: leading_dim, reserved2, mode
    end subroutine GPP0WX

    subroutine GPPLSX(T, z, n, dataset, S, status, reserved1, derivs, leading_dim, reserved2, mode) &
        bind(C, name="GPPLSX")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: z(*)
      integer(c_int64_t), intent(in) :: n
      real(c_double), intent(in) :: dataset
      real(c_double), intent(inout) :: S
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: reserved1
      real(c_double), intent(inout) :: derivs(*)
      integer(c_int64_t), intent(in) :: leading_dim, reserved2, mode
    end subroutine GPPLSX

    subroutine GPPVSX(T, P, z, n, dataset, S, status, reserved1, derivs, leading_dim, reserved2, mode) &
        bind(C, name="GPPVSX")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T, P
      real(c_double), intent(in) :: z(*)
      integer(c_int64_t), intent(in) :: n
      real(c_double), intent(in) :: dataset
      real(c_double), intent(inout) :: S
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: reserved1
      real(c_double), intent(inout) :: derivs(*)
      integer(c_int64_t), intent(in) :: leading_dim, reserved2, mode
    end subroutine GPPVSX

    subroutine GPPWSX(T, dataset, S, status, reserved1, derivs, leading_dim, reserved2, mode) &
        bind(C, name="GPPWSX")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T, dataset
      real(c_double), intent(inout) :: S
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: reserved1
      real(c_double), intent(inout) :: derivs(*)
      integer(c_int64_t), intent(in) :: leading_dim, reserved2, mode
    end subroutine GPPWSX

    subroutine GPL2PF(T, P, x, nx, y, ny, L, K, nK, HL, HV, rhoL, rhoV, MWL, MWV, relaxation, dataset, &
        status, host_call_record, state, reserved, icall) &
        bind(C, name="GPL2PF")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(inout) :: P
      real(c_double), intent(inout) :: x(*)
      integer(c_int64_t), intent(in) :: nx
      real(c_double), intent(inout) :: y(*)
      integer(c_int64_t), intent(in) :: ny
      real(c_double), intent(in) :: L
      real(c_double), intent(inout) :: K(*)
      integer(c_int64_t), intent(in) :: nK
      real(c_double), intent(inout) :: HL, HV, rhoL, rhoV, MWL, MWV
      integer(c_int64_t), intent(inout) :: relaxation
      real(c_double), intent(inout) :: dataset
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: host_call_record
      real(c_double), intent(inout) :: state(*)
      integer(c_int64_t), intent(in) :: reserved, icall
    end subroutine GPL2PF

    subroutine GPLLPR(T, P, x, nx, dataset, status, host_call_record, state, reserved, icall) &
        bind(C, name="GPLLPR")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T, P
      real(c_double), intent(in) :: x(*)
      integer(c_int64_t), intent(in) :: nx
      real(c_double), intent(inout) :: dataset
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: host_call_record
      real(c_double), intent(inout) :: state(*)
      integer(c_int64_t), intent(in) :: reserved, icall
    end subroutine GPLLPR

    subroutine GPLVPR(T, P, y, ny, dataset, status, host_call_record, state, reserved, icall) &
        bind(C, name="GPLVPR")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T, P
      real(c_double), intent(in) :: y(*)
      integer(c_int64_t), intent(in) :: ny
      real(c_double), intent(inout) :: dataset
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: host_call_record
      real(c_double), intent(inout) :: state(*)
      integer(c_int64_t), intent(in) :: reserved, icall
    end subroutine GPLVPR

    subroutine GPLWPR(T, P, dataset, status, host_call_record, state, reserved, icall) &
        bind(C, name="GPLWPR")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T, P
      real(c_double), intent(inout) :: dataset
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: host_call_record
      real(c_double), intent(inout) :: state(*)
      integer(c_int64_t), intent(in) :: reserved, icall
    end subroutine GPLWPR

    subroutine GPL2PW(T, P, x, nx, y, ny, L1, Lw, K, nK, Kw, HL1, HW, HV, rhoL1, rhoW, rhomL1, rhomW, &
        rhomV, MWL1, MWV, dataset, status, host_call_record, state, reserved, icall) &
        bind(C, name="GPL2PW")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(inout) :: P
      real(c_double), intent(inout) :: x(*)
      integer(c_int64_t), intent(in) :: nx
      real(c_double), intent(inout) :: y(*)
      integer(c_int64_t), intent(in) :: ny
      real(c_double), intent(in) :: L1, Lw
      real(c_double), intent(inout) :: K(*)
      integer(c_int64_t), intent(in) :: nK
      real(c_double), intent(inout) :: Kw, HL1, HW, HV, rhoL1, rhoW, rhomL1, rhomW, rhomV, MWL1, MWV
      real(c_double), intent(inout) :: dataset
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: host_call_record
      real(c_double), intent(inout) :: state(*)
      integer(c_int64_t), intent(in) :: reserved, icall
    end subroutine GPL2PW

    subroutine GPLLWE(T, P, x, nx, L, W, KLW, HL, HW, rhoL, rhoW, rhomL, rhomW, ML, dataset, status, &
        host_call_record, state, reserved, icall) &
        bind(C, name="GPLLWE")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T, P
      real(c_double), intent(in) :: x(*)
      integer(c_int64_t), intent(in) :: nx
      real(c_double), intent(in) :: L, W
      real(c_double), intent(inout) :: KLW, HL, HW, rhoL, rhoW, rhomL, rhomW, ML, dataset
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: host_call_record
      real(c_double), intent(inout) :: state(*)
      integer(c_int64_t), intent(in) :: reserved, icall
    end subroutine GPLLWE

    subroutine GPLLSP(T, P, x, nx, dataset, status, host_call_record, state, reserved, icall) &
        bind(C, name="GPLLSP")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T, P
      real(c_double), intent(in) :: x(*)
      integer(c_int64_t), intent(in) :: nx
      real(c_double), intent(inout) :: dataset
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: host_call_record
      real(c_double), intent(inout) :: state(*)
      integer(c_int64_t), intent(in) :: reserved, icall
    end subroutine GPLLSP

    subroutine GPLVSP(T, P, y, ny, dataset, status, host_call_record, state, reserved, icall) &
        bind(C, name="GPLVSP")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T, P
      real(c_double), intent(in) :: y(*)
      integer(c_int64_t), intent(in) :: ny
      real(c_double), intent(inout) :: dataset
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: host_call_record
      real(c_double), intent(inout) :: state(*)
      integer(c_int64_t), intent(in) :: reserved, icall
    end subroutine GPLVSP

    subroutine GPLWSP(T, P, dataset, status, host_call_record, state, reserved, icall) &
        bind(C, name="GPLWSP")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T, P
      real(c_double), intent(inout) :: dataset
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: host_call_record
      real(c_double), intent(inout) :: state(*)
      integer(c_int64_t), intent(in) :: reserved, icall
    end subroutine GPLWSP

    subroutine GPLLLE(T, P, X1, NX1, X2, NX2, FL1, FL2, KLL, NKLL, HL1, HL2, RHOL1, RHOL2, DENL1, DENL2, &
        MWL1, MWL2, dataset, unused2, unused3, status, host_call_record, state, reserved, icall) &
        bind(C, name="GPLLLE")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T, P
      real(c_double), intent(inout) :: X1(*)
      integer(c_int64_t), intent(in) :: NX1
      real(c_double), intent(inout) :: X2(*)
      integer(c_int64_t), intent(in) :: NX2
      real(c_double), intent(inout) :: FL1, FL2
      real(c_double), intent(inout) :: KLL(*)
      integer(c_int64_t), intent(in) :: NKLL
      real(c_double), intent(inout) :: HL1, HL2, RHOL1, RHOL2, DENL1, DENL2, MWL1, MWL2, dataset, unused2
      real(c_double), intent(inout) :: unused3
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: host_call_record
      real(c_double), intent(inout) :: state(*)
      integer(c_int64_t), intent(in) :: reserved, icall
    end subroutine GPLLLE

    subroutine GPLLLEKC(T, P, X1, NX1, X2, NX2, FL1, FL2, KLL, NKLL, HL1, HL2, RHOL1, RHOL2, DENL1, DENL2, &
        MWL1, MWL2, CRIT, KEYS, nkeys, dataset, ABS1, ABS2, status, host_call_record, state, reserved, &
        icall, crit_length, key_length) &
        bind(C, name="GPLLLEKC")
      import :: c_char, c_double, c_int64_t
      real(c_double), intent(in) :: T, P
      real(c_double), intent(inout) :: X1(*)
      integer(c_int64_t), intent(in) :: NX1
      real(c_double), intent(inout) :: X2(*)
      integer(c_int64_t), intent(in) :: NX2
      real(c_double), intent(inout) :: FL1, FL2
      real(c_double), intent(inout) :: KLL(*)
      integer(c_int64_t), intent(in) :: NKLL
      real(c_double), intent(inout) :: HL1, HL2, RHOL1, RHOL2, DENL1, DENL2, MWL1, MWL2
      character(kind=c_char), intent(in) :: CRIT(*)
      character(kind=c_char), intent(in) :: KEYS(*)
      integer(c_int64_t), intent(in) :: nkeys
      real(c_double), intent(inout) :: dataset, ABS1, ABS2
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: host_call_record
      real(c_double), intent(inout) :: state(*)
      integer(c_int64_t), intent(in) :: reserved, icall
      integer(c_int64_t), value :: crit_length, key_length
    end subroutine GPLLLEKC

    subroutine GPL3PF(T, P, X1, NX1, X2, NX2, Y, NY, FL1, FL2, K1, NK1, K2, NK2, HL1, HL2, HV, RHOL1, &
        RHOL2, DENL1, DENL2, DENV, MWL1, MWL2, MWV, ITOL, dataset, ABS1, ABS2, status, host_call_record, &
        state, reserved, icall) &
        bind(C, name="GPL3PF")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(inout) :: P
      real(c_double), intent(inout) :: X1(*)
      integer(c_int64_t), intent(in) :: NX1
      real(c_double), intent(inout) :: X2(*)
      integer(c_int64_t), intent(in) :: NX2
      real(c_double), intent(inout) :: Y(*)
      integer(c_int64_t), intent(in) :: NY
      real(c_double), intent(inout) :: FL1, FL2
      real(c_double), intent(inout) :: K1(*)
      integer(c_int64_t), intent(in) :: NK1
      real(c_double), intent(inout) :: K2(*)
      integer(c_int64_t), intent(in) :: NK2
      real(c_double), intent(inout) :: HL1, HL2, HV, RHOL1, RHOL2, DENL1, DENL2, DENV, MWL1, MWL2, MWV
      integer(c_int64_t), intent(in) :: ITOL
      real(c_double), intent(inout) :: dataset, ABS1, ABS2
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: host_call_record
      real(c_double), intent(inout) :: state(*)
      integer(c_int64_t), intent(in) :: reserved, icall
    end subroutine GPL3PF

    subroutine GPL3PFKC(T, P, X1, NX1, X2, NX2, Y, NY, FL1, FL2, K1, NK1, K2, NK2, HL1, HL2, HV, RHOL1, &
        RHOL2, DENL1, DENL2, DENV, MWL1, MWL2, MWV, ITOL, CRIT, KEYS, nkeys, dataset, ABS1, ABS2, status, &
        host_call_record, state, reserved, icall, crit_length, key_length) &
        bind(C, name="GPL3PFKC")
      import :: c_char, c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(inout) :: P
      real(c_double), intent(inout) :: X1(*)
      integer(c_int64_t), intent(in) :: NX1
      real(c_double), intent(inout) :: X2(*)
      integer(c_int64_t), intent(in) :: NX2
      real(c_double), intent(inout) :: Y(*)
      integer(c_int64_t), intent(in) :: NY
      real(c_double), intent(inout) :: FL1, FL2
      real(c_double), intent(inout) :: K1(*)
      integer(c_int64_t), intent(in) :: NK1
      real(c_double), intent(inout) :: K2(*)
      integer(c_int64_t), intent(in) :: NK2
      real(c_double), intent(inout) :: HL1, HL2, HV, RHOL1, RHOL2, DENL1, DENL2, DENV, MWL1, MWL2, MWV
      integer(c_int64_t), intent(in) :: ITOL
      character(kind=c_char), intent(in) :: CRIT(*)
      character(kind=c_char), intent(in) :: KEYS(*)
      integer(c_int64_t), intent(in) :: nkeys
      real(c_double), intent(inout) :: dataset, ABS1, ABS2
      integer(c_int64_t), intent(inout) :: status
      integer(c_int64_t), intent(in) :: host_call_record
      real(c_double), intent(inout) :: state(*)
      integer(c_int64_t), intent(in) :: reserved, icall
      integer(c_int64_t), value :: crit_length, key_length
    end subroutine GPL3PFKC

    subroutine GPLAWS(n, base, o1, o2, o3, o4, o5, o6, o7, o8, o9, o10, o11, o12, o13, o14, o15, o16, o17, &
        o18, o19, o20, o21, o22, icall) &
        bind(C, name="GPLAWS")
      import :: c_int64_t
      integer(c_int64_t), intent(in) :: n
      integer(c_int64_t), intent(inout) :: base, o1, o2, o3, o4, o5, o6, o7, o8, o9, o10, o11, o12, o13
      integer(c_int64_t), intent(inout) :: o14, o15, o16, o17, o18, o19, o20, o21, o22
      integer(c_int64_t), intent(in) :: icall
    end subroutine GPLAWS
  end interface
end module localprops
